// ugn_Terminate.cpp - stop of the environment and temporary-name utilities.
#include "ugn_private.h"

#include <cstdlib>
#include "olm.h"
#include "otm.h"

// Frees the texts that the alias records and the name list point to, then the containers
// themselves; as both globals end up null, a second call does nothing and ugn_Init can start
// afresh.
int ugn_Terminate(int /*flags*/)
{
    if (ugn_AliasTable != nullptr) {
        while (void *data = otm_Cycle(0, ugn_AliasTable)) {
            ugn_EnvAlias *entry = static_cast<ugn_EnvAlias *>(data);
            std::free(entry->value);
            entry->value = nullptr;
        }
        otm_Delete(0, ugn_AliasTable);
        // From here on ugn_GetEnv goes straight to the environment.
        ugn_AliasTable = nullptr;
    }
    if (ugn_NameList != nullptr) {
        while (void *data = olm_Cycle(0, ugn_NameList)) {
            char **name = static_cast<char **>(data);
            std::free(*name);
            *name = nullptr;
        }
        olm_Delete(0, ugn_NameList);
        ugn_NameList = nullptr;
    }
    return 0;
}
