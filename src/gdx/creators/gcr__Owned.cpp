// gcr__Owned - the record and blocks a creator holds until it stores them: chaining,
// storing, and freeing on failure.
#include "gcr_private.h"
#include "zox.h"

// On failure the slot keeps its block, so the Fail that follows still frees it.
int gcr__Owned::Chain(int i, void **var, int flags)
{
    if (blocks[i] == nullptr)
        return 0;
    if (const int status = mda_AddMemory(flags, record, blocks[i], var))
        return status;
    // The record owns the block from here; left in the slot, it would be freed by Fail a second
    // time besides with the record.
    blocks[i] = nullptr;
    return 0;
}

int gcr__Owned::Fail(int status, int line)
{
    bool failed = false;
    // A free that fails does not end the loop, so the remaining blocks and the record are still
    // released.
    for (void *&block : blocks) {
        if (block != nullptr && mda_FreeMemBlock(0, nullptr, block) != 0)
            failed = true;
        block = nullptr;
    }
    if (record != nullptr && mda_FreeMem(0, record) != 0)
        failed = true;
    record = nullptr;
    if (failed)
        return mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, name, line);
    return status;
}

int gcr__Owned::Store(int add_flags, db_ptr source, db_ptr *out)
{
    if (source != MDA_NULL_PTR)
        if (const int status = mda_SetOrigPtr(0, record, source))
            return status;
    if (const int status = mda_AddEntity(add_flags, record, out))
        return status;
    record = nullptr;
    return 0;
}
