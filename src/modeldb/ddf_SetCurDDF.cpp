// ddf_SetCurDDF - make a definition current.
#include "ddf_private.h"

void ddf_SetCurDDF(const DDF *ddf)
{
    if (ddf == ddf_CurDDF)
        return;
    ddf_CurDDF = ddf;
    ddf_CachedTF = MDA_NO_TYPE;
    ddf_CachedIndex = -1;
}
