// mda_DbgCheckEntity - consistency check of one entity: its paging-file copy, the lock
// state of its table entry and its memory chain.
#include "fmt.h"
#include "mda_dbg_private.h"

int mda_DbgCheckEntity(db_ptr handle)
{
    if (handle == MDA_NULL_PTR || mda_PtrNumber(handle) == 0)
        return 0;
    if (const int status = mda__DbgCheckDBlock(0, handle))
        return status;
    // A lock count without the lock bit (or the bit without a count, or without memory)
    // would make the next lock or unlock go wrong.
    if (const mda_EntityEntry *entry = mda__HandleEntry(handle)) {
        const bool locked = (entry->status & MDA_RWLOCK) != 0;
        const uint32_t count = mda_LockCount(entry->status);
        if (locked != (count > 0) || (locked && !entry->mem)) {
            fmt_Print(mda__DbgOut(), "Lock count %ld does not match the lock state of entity %<PTR> (%<PTR2>).\n",
                      static_cast<long>(count), handle, handle);
            return MDA_NOT_RWLOCKED;
        }
    }
    void *record = nullptr;
    if (const int status = mda_Lock(0, handle, &record))
        return status;
    const int checked = mda__DbgCheckEntityMem(0, record);
    const int unlocked = mda_Unlock(0, handle);
    return checked != 0 ? checked : unlocked;
}
