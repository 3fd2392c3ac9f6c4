// mda__WriteEntity - writes an entity's memory chain to its model's paging file (in a
// memory model the chain itself is kept in the disk word). The entity's paging-file
// block is reused when it is large enough. keep 1 leaves the memory in place; keep 0
// frees it (and gives up the entity's cache entry). On failure the memory and MODIFIED
// stay, and a disk copy that may have been overwritten is given up, so the memory is
// then the entity's only copy.
#include "dof.h"
#include "mda_private.h"
#include "mpm.h"

int mda__WriteEntity(int keep, db_ptr handle)
{
    mda_Model *m = nullptr;
    mda_EntityEntry *entry = mda__HandleEntry(handle, &m);
    if (!entry || !entry->mem)
        return mpm_IssueMessage(0, MDA_INVALID_PTR, MPM_ERROR);

    if (mda__IsMemoryModel(m)) {
        if (entry->disk != 0 && reinterpret_cast<void *>(entry->disk) != entry->mem)
            mda__FreeChain(reinterpret_cast<void *>(entry->disk));
        entry->disk = reinterpret_cast<intptr_t>(entry->mem);
        entry->mem = nullptr;
        entry->status &= ~MDA_MODIFIED;
        mda__DropCacheSlot(m, entry);
        return 0;
    }

    // The bytes the chain needs.
    MBlock *first = nullptr;
    if (const int status = mda__CheckBlock(entry->mem, &first))
        return status;
    int64_t need = 0;
    for (MBlock *b = first; b; b = b->next) {
        if (b->magic != MDA_MBLOCK_MAGIC)
            return mpm_IssueMessage(0, MDA_BAD_MBLOCK, MPM_ERROR, static_cast<void *>(b));
        need += b->size;
        if (need > INT32_MAX)
            return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
    }
    dof_File *file = m->paging_file;
    int32_t offset = -1;
    if (entry->disk != -1) {
        int32_t current = 0;
        if (dof_BlockSize(file, static_cast<int32_t>(entry->disk), &current) == 0 && current >= need) {
            offset = static_cast<int32_t>(entry->disk);
        } else {
            dof_FreeBlock(file, static_cast<int32_t>(entry->disk));
            entry->disk = -1;
        }
    }
    if (offset == -1)
        if (const int status = dof_AllocBlock(file, static_cast<int>(need), &offset))
            return status;

    char *image = nullptr;
    int32_t size = 0;
    int status = mda__BuildChainImage(handle, entry->mem, offset, &image, &size);
    if (status == 0)
        status = dof_Transfer(1, file, size, offset, image);
    if (status != 0) {
        dof_FreeBlock(file, offset);
        entry->disk = -1;
        entry->status |= MDA_MODIFIED;
        return status;
    }
    entry->disk = offset;
    entry->status &= ~MDA_MODIFIED;
    if (!keep) {
        mda__FreeChain(entry->mem);
        entry->mem = nullptr;
        mda__DropCacheSlot(m, entry);
    }
    return 0;
}
