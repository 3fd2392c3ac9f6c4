// gdx__IsGdxModel - the GDX model test.
#include "gdx_private.h"
#include "zox.h"

int gdx__IsGdxModel(int model)
{
    // Handles carry 5 bits of model number; only the database's slots are looked up.
    if (model < 1 || model > MDA_MAX_MODELS || !gdx_Tolerances || !gdx_ModelDDF)
        return ZOX_FALSE;
    mda_ModelInfo info;
    if (mda_GetModelInfo(model, &info) != 0)
        return ZOX_FALSE;
    return info.ddf == gdx_ModelDDF ? ZOX_TRUE : ZOX_FALSE;
}
