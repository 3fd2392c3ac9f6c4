// eam_Register - register the descriptor lists' catalog.
#include "eam.h"
#include "zox.h"

int eam_Register(int /*flags*/)
{
    zox_RegisterCatalog(&eam_Catalog);
    return 0;
}
