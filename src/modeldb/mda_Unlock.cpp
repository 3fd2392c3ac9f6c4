// mda_Unlock - releases one lock of an entity. Flag 1 marks it modified, flag 2 marks
// its memory invalid (discarded at the last unlock). At the last unlock the memory is
// discarded (INVALID), written (MODIFIED, kept in place when cached) or dropped (clean
// and not cached). Flag 4 then deletes the entity; flag 8 asks for the last-unlock
// handling although other locks remain, which is refused: their holders still use the
// memory.
#include "mda_private.h"
#include "mpm.h"

namespace {

// Every case but a plain unlock that leaves other locks, or the last lock of a clean
// cached entity.
[[gnu::noinline]] int UnlockSlow(int flags, db_ptr handle)
{
    mda_Model *m = nullptr;
    mda_EntityEntry *entry = mda__HandleEntry(handle, &m);
    if (!entry || handle == MDA_NULL_PTR)
        return mpm_IssueMessage(0, MDA_INVALID_PTR, MPM_ERROR);

    // An entity deleted while locked keeps its memory until its last holder lets go.
    if (mda__IsRetiredLocked(entry->status)) {
        entry->status -= 1u << MDA_LOCK_SHIFT;
        if (mda_LockCount(entry->status) == 0) {
            mda__FreeChain(entry->mem);
            entry->mem = nullptr;
            if (entry->status & MDA_RESERVED)
                entry->status = MDA_RESERVED;
            else
                mda__FreeNumber(m, mda_PtrNumber(handle));
        }
        return 0;
    }
    if (entry->status & (MDA_DELETED | MDA_RESERVED))
        return mpm_IssueMessage(0, MDA_INVALID_PTR, MPM_ERROR);

    if (flags & MDA_UNLOCK_MODIFIED)
        entry->status |= MDA_MODIFIED;
    if (flags & MDA_UNLOCK_INVALID)
        entry->status |= MDA_INVALID;
    const uint32_t count = mda_LockCount(entry->status);
    if (count == 0)
        return 0;
    if (count > 1) {
        if (flags & MDA_UNLOCK_FORCE)
            return mpm_IssueMessage(0, MDA_TOO_MANY_LOCKS, MPM_ERROR);
        entry->status -= 1u << MDA_LOCK_SHIFT;
        return 0;
    }

    // The last lock.
    const uint32_t before = entry->status;
    entry->status &= ~(MDA_LOCK_MASK | MDA_RWLOCK | MDA_NEW);
    // Memory that is the entity's only copy is kept, whatever the flag says.
    if ((entry->status & MDA_INVALID) && entry->disk == mda__NoDisk(m))
        entry->status = (entry->status & ~MDA_INVALID) | MDA_MODIFIED;
    if (entry->status & MDA_INVALID) {
        mda__DropCacheSlot(m, entry);
        entry->status &= ~(MDA_INVALID | MDA_MODIFIED);
        mda__FreeChain(entry->mem);
        entry->mem = nullptr;
    } else if (entry->status & MDA_MODIFIED) {
        const int keep = (entry->status & MDA_INCACHE) ? 1 : 0;
        if (const int status = mda__WriteEntity(keep, handle)) {
            // Not written: the lock stays, so the memory stays valid and nothing is lost.
            entry->status = before | MDA_MODIFIED;
            return status;
        }
    } else if (!(entry->status & MDA_INCACHE)) {
        mda__FreeChain(entry->mem);
    }
    if (!(entry->status & MDA_INCACHE))
        entry->mem = nullptr;
    if (flags & MDA_UNLOCK_DELETE)
        return mda_DeleteEntity(0, handle);
    return 0;
}

} // namespace

int mda_Unlock(int flags, db_ptr handle)
{
    // The fast paths of a plain unlock of a live entity: one of several locks only lowers
    // the count; the last lock of a clean entity that keeps its cache entry only clears
    // the lock state, as the full path does for it.
    if (flags == 0 && handle != MDA_NULL_PTR) {
        const mda_Model *m = mda__ModelRec(mda_PtrModel(handle));
        const int32_t number = mda_PtrNumber(handle);
        if (m && number < m->next_number) {
            mda_EntityEntry *entry = mda__Entry(m, number);
            const uint32_t status = entry->status;
            if (!(status & (MDA_DELETED | MDA_RESERVED))) {
                const uint32_t count = mda_LockCount(status);
                if (count > 1) {
                    entry->status = status - (1u << MDA_LOCK_SHIFT);
                    return 0;
                }
                if (count == 1 && (status & MDA_INCACHE) && !(status & (MDA_INVALID | MDA_MODIFIED))) {
                    entry->status = status & ~(MDA_LOCK_MASK | MDA_RWLOCK | MDA_NEW);
                    return 0;
                }
            }
        }
    }
    return UnlockSlow(flags, handle);
}
