// map_DbgDumpTable.cpp - dump of a mapping table.
#include "map.h"

int map_DbgDumpTable(int /*flags*/, void * /*table*/)
{
    // The library builds no mapping tables, so there is never anything to print.
    return 0;
}
