// gdx__CopyEntityMem - an in-memory copy of an entity record for a model.
#include "bsp_private.h"

int gdx__CopyEntityMem(int flags, int model, const void *rec, void **copy)
{
    return mda_CopyEntityMem(flags, model, rec, copy);
}
