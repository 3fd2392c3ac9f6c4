// mda_Lock - makes an entity's record available in memory and raises its lock count;
// the memory stays in place until the last unlock. Flag 2 takes it for writing: it leaves
// the cache and is marked modified, so the last unlock writes it.
#include "mda_private.h"
#include "mpm.h"

int mda_Lock(int flags, db_ptr handle, void **record)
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
