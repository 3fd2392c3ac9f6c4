// mda_NewEntity - number and record in one step. The caller holds the new entity locked
// (RWLOCK, MODIFIED, NEW); flag 1 writes it to the paging file at once instead, keeping
// neither memory, cache entry nor lock; flag 2 gives it no cache entry. Flag 0x80000 uses
// the RESERVED handle passed in.
#include "mda_private.h"
#include "mpm.h"

int mda_NewEntity(int flags, int model, TF tf, void **record, db_ptr *handle)
{
    if (!record || !handle)
        return mpm_IssueMessage(0, MDA_NULL_MEMPTR, MPM_ERROR);
    *record = nullptr;
    mda_Model *m = mda__ModelRec(model);
    if (!m)
        return mpm_IssueMessage(0, MDA_INVALID_MODEL, MPM_ERROR);
    const int index = mda__EntityIndex(m, tf);
    if (index < 0)
        return MDA_UNKNOWN_TYPE;

    db_ptr h = MDA_NULL_PTR;
    bool reused_reserved = false;
    if (flags & MDA_USE_HANDLE) {
        h = *handle;
        mda_EntityEntry *entry = mda__HandleEntry(h);
        if (!entry || mda_PtrModel(h) != model || mda_PtrNumber(h) == 0 || !(entry->status & MDA_RESERVED))
            return mpm_IssueMessage(0, MDA_PTR_ALREADY_CREATED, MPM_ERROR, h);
        if (mda__IsRetiredLocked(entry->status))
            mda__RetireChain(m, entry->mem);
        reused_reserved = true;
    } else if (const int status = mda__NewNumber(model, &h)) {
        return status;
    }
    const int32_t number = mda_PtrNumber(h);
    mda_EntityEntry *entry = mda__Entry(m, number);
    auto give_back = [&] {
        if (reused_reserved)
            *entry = {nullptr, mda__NoDisk(m), MDA_NO_TYPE, MDA_RESERVED};
        else
            mda__FreeNumber(m, number);
    };

    void *rec = nullptr;
    if (const int status = mda__AllocEntityRecord(model, tf, &rec)) {
        give_back();
        return status;
    }
    auto *header = static_cast<mda_EntityHeader *>(rec);
    header->self = h;
    header->origin = h;
    *entry = {rec, mda__NoDisk(m), tf, MDA_NEW};
    if (const int status = mda__TypeListAppend(m->type_lists, index, h)) {
        mda__FreeChain(rec);
        give_back();
        return status;
    }
    ++m->live_count;
    if (!(flags & MDA_NEW_NO_CACHE))
        mda__TakeCacheSlot(model, number);

    if (flags & MDA_NEW_WRITE) {
        if (const int status = mda__WriteEntity(0, h)) {
            mda__TypeListRemove(m->type_lists, index, h);
            mda__DropCacheSlot(m, entry);
            --m->live_count;
            mda__FreeChain(rec);
            give_back();
            return status;
        }
        *handle = h;
        return 0;
    }
    entry->status |= MDA_RWLOCK | MDA_MODIFIED | (1u << MDA_LOCK_SHIFT);
    *record = rec;
    *handle = h;
    return 0;
}
