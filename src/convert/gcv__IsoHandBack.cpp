// gcv__IsoHandBack - hands back an iso curve built in place, with the surface's origin.
#include "gcv_private.h"

int gcv__IsoHandBack(int flags, gcv__Record<void> &record, db_ptr origin, void **result)
{
    if (const int status = mda_SetOrigPtr(0, record.get(), origin))
        return status;
    if (flags & GDX_CONV_STORE) {
        db_ptr handle = MDA_NULL_PTR;
        if (const int status = mda_AddEntity(0, record.get(), &handle))
            return status;
        record.release();
        *reinterpret_cast<db_ptr *>(result) = handle;
        return 0;
    }
    *result = record.release();
    return 0;
}
