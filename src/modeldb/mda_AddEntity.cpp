// mda_AddEntity - gives a record a number in the model its header names and stores it.
// Flag 1 keeps it in memory, locked once (NEW, MODIFIED); otherwise it is written to the
// paging file at once (its memory kept only when it got a cache entry). Flag 2 records it
// as parent of every entity it references. Flag 0x80000 uses the RESERVED handle passed
// in. A failed store leaves the record to the caller, unnumbered.
#include "mda_private.h"
#include "mpm.h"

namespace {
// The handle of a RESERVED entry of model that may take a new entity, or 0.
mda_EntityEntry *reserved_entry(int model, db_ptr handle)
{
    mda_Model *m = nullptr;
    mda_EntityEntry *entry = mda__HandleEntry(handle, &m);
    if (!entry || mda_PtrModel(handle) != model || mda_PtrNumber(handle) == 0 || !(entry->status & MDA_RESERVED))
        return nullptr;
    return entry;
}
} // namespace

int mda_AddEntity(int flags, void *record, db_ptr *handle)
{
    if (!record || !handle)
        return mpm_IssueMessage(0, MDA_NULL_MEMPTR, MPM_ERROR);
    auto *header = static_cast<mda_EntityHeader *>(record);
    const int model = mda_PtrModel(header->self);
    mda_Model *m = mda__ModelRec(model);
    if (!m)
        return mpm_IssueMessage(0, MDA_INVALID_MODEL, MPM_ERROR);
    MBlock *block = nullptr;
    if (const int status = mda__CheckBlock(record, &block))
        return status;
    // A record that is already the memory of a live entity is not stored twice.
    if (const mda_EntityEntry *own = mda__HandleEntry(header->self))
        if (mda_PtrNumber(header->self) != 0 && own->mem == record && !(own->status & (MDA_DELETED | MDA_RESERVED)))
            return mpm_IssueMessage(0, MDA_PTR_ALREADY_CREATED, MPM_ERROR, header->self);
    const int index = mda__EntityIndex(m, header->tf);
    if (index < 0)
        return MDA_UNKNOWN_TYPE;

    db_ptr h = MDA_NULL_PTR;
    mda_EntityEntry *entry;
    uint32_t reserved_status = 0;
    if (flags & MDA_USE_HANDLE) {
        entry = reserved_entry(model, *handle);
        if (!entry)
            return mpm_IssueMessage(0, MDA_PTR_ALREADY_CREATED, MPM_ERROR, *handle);
        h = *handle;
        reserved_status = entry->status;
        if (mda__IsRetiredLocked(entry->status))
            mda__RetireChain(m, entry->mem); // its holders may still read it
    } else {
        if (const int status = mda__NewNumber(model, &h))
            return status;
        entry = mda__Entry(m, mda_PtrNumber(h));
    }
    const int32_t number = mda_PtrNumber(h);
    const mda_EntityHeader saved = *header;

    // Undoes the store: the number goes back, the record is the caller's again.
    auto undo = [&] {
        mda__TypeListRemove(m->type_lists, index, h); // nothing when it was not appended
        mda__DropCacheSlot(m, entry);
        --m->live_count;
        if (reserved_status) {
            *entry = {nullptr, mda__NoDisk(m), MDA_NO_TYPE, MDA_RESERVED};
        } else {
            mda__FreeNumber(m, number);
        }
        *header = saved;
    };

    *entry = {record, mda__NoDisk(m), header->tf, 0};
    if (mda_PtrNumber(header->origin) == 0)
        header->origin = h;
    header->self = h;
    header->ddf_index = index;
    ++m->live_count;
    if (const int status = mda__TypeListAppend(m->type_lists, index, h)) {
        undo();
        return status;
    }

    if (flags & MDA_ADD_KEEP_LOCKED) {
        mda__TakeCacheSlot(model, number);
        entry->status |= MDA_NEW | MDA_MODIFIED | MDA_RWLOCK | (1u << MDA_LOCK_SHIFT);
    } else {
        const bool cached = mda__TakeCacheSlot(model, number) == 0;
        if (const int status = mda__WriteEntity(cached ? 1 : 0, h)) {
            undo();
            return status;
        }
    }
    *handle = h;
    if ((flags & MDA_ADD_BACKPTRS) && m->backptrs && mda_BackPtrOps.record_children)
        return mda_BackPtrOps.record_children(0, h);
    return 0;
}
