// ugn_Init.cpp - start of the environment and temporary-name utilities.
#include "ugn_private.h"

#include <cstring>
#include "mpm.h"
#include "olm.h"
#include "otm.h"
#include "zox.h"

otm_Tree *ugn_AliasTable = nullptr;
olm_List *ugn_NameList = nullptr;
int32_t ugn_NameCounter = 0;
char ugn_NameBuffer[UGN_NAME_BUFFER_SIZE];

int ugn__CompareAlias(const void *key, const void *record)
{
    return std::strcmp(static_cast<const char *>(key), static_cast<const ugn_EnvAlias *>(record)->name);
}

int ugn_Init(int /*flags*/)
{
    zox_RegisterCatalog(&ugn_Catalog);
    ugn_NameCounter = 0;
    ugn_NameBuffer[0] = '\0';
    // A second start without a stop begins afresh rather than leaking the old state.
    if (ugn_AliasTable != nullptr || ugn_NameList != nullptr)
        ugn_Terminate(0);
    ugn_AliasTable = otm_Create(0, static_cast<int>(sizeof(ugn_EnvAlias)), ugn__CompareAlias, 0);
    ugn_NameList = olm_Create(0, static_cast<int>(sizeof(char *)), 5, nullptr);
    // Without its table and list the module cannot work: the start fails, and what was
    // made goes again.
    if (ugn_AliasTable == nullptr || ugn_NameList == nullptr) {
        ugn_Terminate(0);
        mpm_IssueMessage(0, UGN_MALLOC_ERR, MPM_FATAL);
        return UGN_MALLOC_ERR;
    }
    return 0;
}
