// otm_Register - register the tree manager's catalog.
#include "otm.h"
#include "zox.h"

int otm_Register(int /*flags*/)
{
    zox_RegisterCatalog(&otm_Catalog);
    return 0;
}
