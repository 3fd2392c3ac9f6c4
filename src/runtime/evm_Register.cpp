// evm_Register - register the EVM catalog.
#include "zox.h"

int evm_Register(int /*flags*/)
{
    return zox_RegisterCatalog(&evm_Catalog);
}
