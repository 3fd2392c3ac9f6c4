// mth_Register - register the math module's catalog.
#include "mth.h"
#include "zox.h"

int mth_Register(int /*flags*/)
{
    zox_RegisterCatalog(&mth_Catalog);
    return 0;
}
