// gcr__CheckRef - a handle handed to a creator names a stored entity of the model of
// an accepted type.
#include "gcr_surf_private.h"

int gcr__CheckRef(int model, db_ptr handle, int (*accept)(int code), int code)
{
    if (handle == MDA_NULL_PTR || mda_PtrModel(handle) != model || !mda_IsValidPtr(handle))
        return gcr__Refuse(GCR_INVALID_PTR);
    const TF tf = mda_GetEntityTF(handle);
    const int type = gdx_TypeCode(tf);
    const bool ok = accept ? accept(type) != 0 : type == code;
    return ok ? 0 : gcr__Refuse(GCR_INVALID_PTR);
}
