// gdb_Init - registers the GDB catalog.
#include "gdb.h"
#include "zox.h"

int gdb_Init(int /*flags*/)
{
    zox_RegisterCatalog(&gdb_Catalog);
    return 0;
}
