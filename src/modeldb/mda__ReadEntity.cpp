// mda__ReadEntity - brings an entity that is neither cached nor locked into memory:
// from its paging-file block, or in a memory model as a direct copy of the kept chain;
// then tries to give it a cache entry.
#include "dof.h"
#include "mda_private.h"
#include "mpm.h"

void *mda__ReadEntity(int /*flags*/, db_ptr handle, int *status)
{
    int local = 0;
    int &result = status ? *status : local;
    result = 0;
    mda_Model *m = nullptr;
    mda_EntityEntry *entry = mda__HandleEntry(handle, &m);
    if (!entry) {
        result = mpm_IssueMessage(0, MDA_INVALID_PTR, MPM_ERROR);
        return nullptr;
    }
    void *record = nullptr;
    if (mda__IsMemoryModel(m)) {
        // The kept chain is copied directly, once.
        const void *kept = reinterpret_cast<void *>(entry->disk);
        if (!kept) {
            result = mpm_IssueMessage(0, MDA_NULL_MEMPTR, MPM_ERROR);
            return nullptr;
        }
        if ((result = mda__CopyChain(handle, kept, &record)) != 0)
            return nullptr;
    } else {
        if (entry->disk == -1) {
            result = mpm_IssueMessage(0, MDA_DBG_BADBLOCKNUM, MPM_ERROR, -1, handle);
            return nullptr;
        }
        const int32_t offset = static_cast<int32_t>(entry->disk);
        int32_t size = 0;
        if ((result = dof_BlockSize(m->paging_file, offset, &size)) != 0)
            return nullptr;
        char *image = mda__ImageBuffer(size > 0 ? static_cast<size_t>(size) : 1);
        if (!image) {
            result = mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
            return nullptr;
        }
        if ((result = dof_Transfer(0, m->paging_file, size, offset, image)) != 0)
            return nullptr;
        if ((result = mda__LoadChainImage(handle, image, size, offset, &record)) != 0)
            return nullptr;
    }
    entry->mem = record;
    mda__TakeCacheSlot(mda_PtrModel(handle), mda_PtrNumber(handle));
    return record;
}
