// ddf_Init - start the data-definition module; its process-wide state.
#include "ddf_private.h"
#include "zox.h"

const DDF *ddf_CurDDF = nullptr;
void *ddf_CurFieldAddr = nullptr;
int32_t ddf_CountSlots[DDF_MAX_SLOTS];
TF ddf_CachedTF = MDA_NO_TYPE;
int ddf_CachedIndex = -1;

int ddf_Init(int /*flags*/)
{
    zox_RegisterCatalog(&ddf_Catalog);
    ddf_CurDDF = nullptr;
    ddf_CachedTF = MDA_NO_TYPE;
    ddf_CachedIndex = -1;
    return 0;
}
