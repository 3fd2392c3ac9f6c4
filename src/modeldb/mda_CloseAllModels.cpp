// mda_CloseAllModels - closes every open model (library stop).
#include "mda_private.h"

int mda_CloseAllModels(int flags)
{
    for (int model = 1; model <= MDA_MAX_MODELS; ++model) {
        if (!mda_Models[model].in_use)
            continue;
        if (const int status = mda_CloseModel(flags, model))
            return status;
    }
    return 0;
}
