// hdb_Init - register the HDB catalog.
#include "zox.h"

int hdb_Init(int /*flags*/)
{
    return zox_RegisterCatalog(&hdb_Catalog);
}
