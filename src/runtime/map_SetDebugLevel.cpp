// map_SetDebugLevel.cpp - the mapping module's debug level.
#include "map_private.h"

int map_SetDebugLevel(int level)
{
    if (level != -1)
        map_DebugLevel = level;
    return 0;
}
