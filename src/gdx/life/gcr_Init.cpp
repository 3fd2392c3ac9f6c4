// gcr_Init - registers the GCR catalog.
#include "gcr.h"
#include "zox.h"

int gcr_Init(int /*flags*/)
{
    zox_RegisterCatalog(&gcr_Catalog);
    return 0;
}
