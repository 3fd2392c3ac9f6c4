// oqm_Register - register the OQM catalog.
#include "zox.h"

int oqm_Register(int /*flags*/)
{
    return zox_RegisterCatalog(&oqm_Catalog);
}
