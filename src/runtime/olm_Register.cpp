// olm_Register - register the list manager's catalog.
#include "olm.h"
#include "zox.h"

int olm_Register(int /*flags*/)
{
    zox_RegisterCatalog(&olm_Catalog);
    return 0;
}
