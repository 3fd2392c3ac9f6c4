// bsp__HandBack - stores a new record or hands it back in memory, by the store flag.
#include "bsp_private.h"

int bsp__HandBack(int flags, void *record, void *out)
{
    if (flags & 0x1) {
        db_ptr handle = MDA_NULL_PTR;
        if (int rc = mda_AddEntity(0, record, &handle)) {
            mda_FreeMem(0, record);
            *static_cast<db_ptr *>(out) = MDA_NULL_PTR;
            return rc;
        }
        *static_cast<db_ptr *>(out) = handle;
        return 0;
    }
    *static_cast<void **>(out) = record;
    return 0;
}
