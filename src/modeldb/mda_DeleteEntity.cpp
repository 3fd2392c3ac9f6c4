// mda_DeleteEntity - deletes an entity from its model. Flags: 1 keep the memory chain
// (it becomes the caller's), 2 delete even when other entities reference it, 4 leave
// back-references alone, 8 keep the entity's own parent entry, 0x80000 leave the number
// RESERVED instead of freeing it. The memory of an entity that is still locked is not
// freed under its holders: it stays until the last of them unlocks, and the number is
// reused only then.
#include "dof.h"
#include "mda_private.h"
#include "mpm.h"

int mda_DeleteEntity(int flags, db_ptr handle)
{
    if (!mda_IsValidPtr(handle))
        return mpm_IssueMessage(0, MDA_INVALID_PTR, MPM_ERROR);
    mda_Model *m = nullptr;
    mda_EntityEntry *entry = mda__HandleEntry(handle, &m);
    const int32_t number = mda_PtrNumber(handle);

    mda_BackPtr *parents = mda__ParentEntry(m, number);
    const int32_t parent_count = mda__ParentCount(parents);
    if (m->keep_backptrs && parent_count > 0 && !(flags & MDA_DELETE_WITH_PARENTS))
        return mpm_IssueMessage(0, MDA_HAS_PARENTS, MPM_ERROR);
    if (m->backptrs && !(flags & MDA_DELETE_LEAVE_BACKPTRS) && mda_BackPtrOps.drop_as_parent)
        if (const int status = mda_BackPtrOps.drop_as_parent(0, handle))
            return status;
    if (parent_count > 0 && !(flags & (MDA_DELETE_LEAVE_BACKPTRS | MDA_DELETE_KEEP_PARENT_ENTRY)))
        mda__ClearParentEntry(parents);

    // The disk copy.
    if (mda__IsMemoryModel(m)) {
        mda__FreeChain(reinterpret_cast<void *>(entry->disk));
    } else if (entry->disk != -1) {
        dof_FreeBlock(m->paging_file, static_cast<int32_t>(entry->disk));
    }
    entry->disk = mda__NoDisk(m);

    // The memory.
    const uint32_t locks = mda_LockCount(entry->status);
    const bool held = (entry->status & MDA_RWLOCK) && locks > 0 && !(flags & MDA_DELETE_KEEP_MEMORY);
    if ((entry->status & (MDA_INCACHE | MDA_RWLOCK)) && !(flags & MDA_DELETE_KEEP_MEMORY) && !held)
        mda__FreeChain(entry->mem);
    mda__DropCacheSlot(m, entry);
    const TF tf = entry->tf;

    if (held) {
        // Retired: no new lock is possible, the holders' unlocks release it.
        entry->status = ((flags & MDA_DELETE_RESERVE) ? MDA_RESERVED : MDA_DELETED) | MDA_RWLOCK |
                        (locks << MDA_LOCK_SHIFT);
    } else if (flags & MDA_DELETE_RESERVE) {
        entry->mem = nullptr;
        entry->status = MDA_RESERVED;
    } else {
        mda__FreeNumber(m, number);
    }
    if (!held)
        entry->mem = nullptr;

    --m->live_count;
    mda__TypeListRemove(m->type_lists, mda__EntityIndex(m, tf), handle);
    return 0;
}
