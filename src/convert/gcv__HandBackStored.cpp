// gcv__HandBackStored - hands back a stored piece as a handle or as an in-memory record.
#include "gcv_private.h"

int gcv__HandBackStored(int flags, db_ptr handle, void *out)
{
    if (flags & GDX_CONV_STORE) {
        *static_cast<db_ptr *>(out) = handle;
        return 0;
    }
    void *record = nullptr;
    if (const int status = gcv__UnstoreEntity(handle, &record)) {
        gdx_DeleteEntityTree(0, handle);
        return status;
    }
    *static_cast<void **>(out) = record;
    return 0;
}
