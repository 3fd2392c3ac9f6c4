// gcv__HandBack - hands a finished conversion result to the caller, stored or not.
#include "gcv_private.h"

int gcv__HandBack(int flags, gcv__Record<void> &record, db_ptr origin, void *out)
{
    if (const int status = mda_SetOrigPtr(1, record.get(), origin))
        return status;
    if (flags & GDX_CONV_STORE) {
        db_ptr handle = MDA_NULL_PTR;
        if (const int status = mda_AddEntity(MDA_ADD_BACKPTRS, record.get(), &handle))
            return status;
        record.release();
        *static_cast<db_ptr *>(out) = handle;
        return 0;
    }
    *static_cast<void **>(out) = record.release();
    return 0;
}
