// mda_Lock - makes an entity's record available in memory and raises its lock count;
// the memory stays in place until the last unlock. Flag 2 takes it for writing: it leaves
// the cache and is marked modified, so the last unlock writes it.
#include "mda_private.h"
#include "mpm.h"

namespace {

// Every case but a read lock of an entity whose memory is in place.
[[gnu::noinline]] int LockSlow(int flags, db_ptr handle, void **record)
{
    if (record)
        *record = nullptr;
    if (!mda_IsValidPtr(handle))
        return mpm_IssueMessage(0, MDA_INVALID_PTR, MPM_ERROR);
    mda_Model *m = nullptr;
    mda_EntityEntry *entry = mda__HandleEntry(handle, &m);
    // The count has 8 bits: one more lock would corrupt the status word.
    if (mda_LockCount(entry->status) >= MDA_MAX_LOCKS)
        return mpm_IssueMessage(0, MDA_TOO_MANY_LOCKS, MPM_ERROR);
    void *mem = entry->mem;
    if (!(entry->status & (MDA_INCACHE | MDA_RWLOCK)) || !mem) {
        int status = 0;
        mem = mda__ReadEntity(0, handle, &status);
        if (!mem)
            return status ? status : mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
    }
    entry->status |= MDA_RWLOCK;
    if (flags & MDA_LOCK_WRITE) {
        mda__DropCacheSlot(m, entry);
        entry->status |= MDA_MODIFIED;
    }
    entry->status += 1u << MDA_LOCK_SHIFT;
    if (record)
        *record = mem;
    return 0;
}

} // namespace

int mda_Lock(int flags, db_ptr handle, void **record)
{
    // The fast path: a read lock of a live entity whose memory is in place (cached, or
    // locked already) only raises the count; the checks are those of the full path.
    if (!(flags & MDA_LOCK_WRITE) && handle != MDA_NULL_PTR) {
        const mda_Model *m = mda__ModelRec(mda_PtrModel(handle));
        const int32_t number = mda_PtrNumber(handle);
        if (m && number < m->next_number) {
            mda_EntityEntry *entry = mda__Entry(m, number);
            const uint32_t status = entry->status;
            if (!(status & (MDA_DELETED | MDA_RESERVED)) && (status & (MDA_INCACHE | MDA_RWLOCK)) && entry->mem &&
                mda_LockCount(status) < MDA_MAX_LOCKS) {
                entry->status = (status | MDA_RWLOCK) + (1u << MDA_LOCK_SHIFT);
                if (record)
                    *record = entry->mem;
                return 0;
            }
        }
    }
    return LockSlow(flags, handle, record);
}
