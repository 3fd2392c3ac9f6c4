// map_Terminate.cpp - stop of the mapping module.
#include "map_private.h"

#include "otm.h"

int map_Terminate(int /*flags*/)
{
    // The variables the parameters point to belong to their owners.
    otm_Delete(0, map_ParameterTable);
    map_ParameterTable = nullptr;
    return 0;
}
