// map_Init.cpp - start of the mapping module.
#include "map_private.h"

#include "mpm.h"
#include "otm.h"
#include "zox.h"

otm_Tree *map_ParameterTable = nullptr;
int32_t map_DebugLevel = 0;

int map__CompareParm(const void *key, const void *record)
{
    const int32_t a = *static_cast<const int32_t *>(key);
    const int32_t b = static_cast<const map_Parameter *>(record)->key;
    return a < b ? -1 : (a > b ? 1 : 0);
}

int map_Init(int /*flags*/)
{
    zox_RegisterCatalog(&map_Catalog);
    // A second start without a stop begins with an empty table.
    if (map_ParameterTable != nullptr)
        map_Terminate(0);
    map_ParameterTable = otm_Create(0, static_cast<int>(sizeof(map_Parameter)), map__CompareParm, 0);
    if (map_ParameterTable == nullptr)
        return mpm_IssueMessage(0, MAP_TREE_ERR, MPM_ERROR);
    return 0;
}
