// gcv__SetResultOrigin - the origin of a converter's result, stored or not.
#include "gcv_private.h"

int gcv__SetResultOrigin(int flags, void *out, db_ptr origin)
{
    if (flags & GDX_CONV_STORE)
        return mda_SetEntityOrigPtr(1, *static_cast<db_ptr *>(out), origin);
    return mda_SetOrigPtr(1, *static_cast<void **>(out), origin);
}
