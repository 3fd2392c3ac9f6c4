// gcv__UnstoreEntity - turns a stored entity back into an in-memory record of its model.
#include "gcv_private.h"

int gcv__UnstoreEntity(db_ptr handle, void **record)
{
    void *rec = nullptr;
    if (const int status = mda_Lock(0, handle, &rec))
        return status;
    // Deleted while locked with its memory kept: the lock goes with the entity and the
    // memory chain is the caller's.
    if (const int status = mda_DeleteEntity(MDA_DELETE_KEEP_MEMORY, handle)) {
        mda_Unlock(0, handle);
        return status;
    }
    auto *header = static_cast<mda_EntityHeader *>(rec);
    const db_ptr unnumbered = mda_MakePtr(mda_PtrModel(handle), 0);
    if (header->origin == handle)
        header->origin = unnumbered;
    header->self = unnumbered;
    *record = rec;
    return 0;
}
