// map_DbgDumpMapping.cpp - dump of one mapping of a mapping table.
#include "map.h"

int map_DbgDumpMapping(int /*flags*/, void * /*table*/, const char * /*name*/)
{
    // The library builds no mapping tables, so there is never anything to print.
    return 0;
}
