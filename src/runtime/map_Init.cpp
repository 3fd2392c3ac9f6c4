// map_Init.cpp - start of the mapping module.
#include "map_private.h"

#include <cstddef>
#include "mpm.h"
#include "otm.h"
#include "zox.h"

otm_Tree *map_ParameterTable = nullptr;
int32_t map_DebugLevel = 0;

static_assert(offsetof(map_Parameter, key) == 0, "the table's compare reads the key first");

int map_Init(int /*flags*/)
{
    zox_RegisterCatalog(&map_Catalog);
    // A second start without a stop begins with an empty table.
    if (map_ParameterTable != nullptr)
        map_Terminate(0);
    // Ordered by key, the record's leading int32 (signed).
    map_ParameterTable = otm_Create(0, static_cast<int>(sizeof(map_Parameter)), mpm__CompareInt, 0);
    if (map_ParameterTable == nullptr)
        return mpm_IssueMessage(0, MAP_TREE_ERR, MPM_ERROR);
    return 0;
}
