// gcc_Init - registers the GCC catalog.
#include "gcc.h"
#include "zox.h"

int gcc_Init(int /*flags*/)
{
    zox_RegisterCatalog(&gcc_Catalog);
    return 0;
}
