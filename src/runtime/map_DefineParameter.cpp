// map_DefineParameter.cpp - adds a mapping parameter.
#include "map_private.h"

#include "mpm.h"
#include "otm.h"

int map_DefineParameter(int /*flags*/, int32_t key, int type, void *address)
{
    // The table exists only between map_Init and map_Terminate, so definitions have to come after
    // the start.
    if (map_ParameterTable == nullptr)
        return mpm_IssueMessage(0, MAP_TREE_ERR, MPM_ERROR);
    // The dump reads the value through the address.
    if (address == nullptr)
        return mpm_IssueMessage(0, MAP_NULL_MEMPTR, MPM_ERROR);
    // A bare key can be searched for because the table's compare reads just the int32 that leads
    // each record.
    if (otm_Find(OTM_SILENT, map_ParameterTable, &key) != nullptr)
        return mpm_IssueMessage(0, MAP_PARAM_ALREADY_DEFINED, MPM_ERROR, mpm_MessageName(key));
    const map_Parameter record = {key, type, address};
    if (otm_Insert(0, map_ParameterTable, &record) == nullptr)
        return mpm_IssueMessage(0, MAP_TREE_ERR, MPM_ERROR);
    return 0;
}
