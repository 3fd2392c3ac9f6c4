// mda_ReallocMem - a plain block of a new size in the old block's place.
#include <algorithm>
#include <cstring>

#include "mda_mem_private.h"
#include "mpm.h"

int mda_ReallocMem(int flags, void *owner, void *mem, int32_t size, void **new_mem)
{
    MBlock *old_block = nullptr;
    if (int rc = mda__CheckBlock(mem, &old_block))
        return rc;
    if (old_block->kind != MDA_PLAIN_BLOCK || size < 0)
        return mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR); // arrays: mda_ReallocArray
    MBlock *owner_block = nullptr;
    if (owner != nullptr) {
        if (int rc = mda__CheckBlock(owner, &owner_block))
            return rc;
        // A block outside the owner's chain would leave the chain pointing at freed memory.
        if (owner_block != old_block && mda__FindPred(owner_block, old_block) == nullptr)
            return mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
    }
    // Without an owner only a chain's head can be replaced: a member's predecessor is
    // found through the owner.
    if (owner_block == nullptr && (old_block->flags & MDA_INDEPENDENT) == 0)
        return mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
    MBlock *head = owner_block != nullptr ? owner_block : old_block;
    // A variable of the chain in the part that a smaller block drops would be lost.
    const int32_t old_bytes = mda__UserBytes(old_block);
    if (size < old_bytes) {
        const char *lo = static_cast<const char *>(mem);
        const int64_t keep = std::max<int64_t>(0, static_cast<int64_t>(size) - static_cast<int64_t>(sizeof(void *)) + 1);
        if (mda__LinksInto(head, lo + keep, lo + old_bytes))
            return mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
    }

    MBlock *new_block = nullptr;
    if (int rc = mda__AllocBlock(flags, size, &new_block))
        return rc; // the old block is untouched
    new_block->kind = MDA_PLAIN_BLOCK;
    new_block->flags = old_block->flags;
    void *user = mda_BlockUserPtr(new_block);
    mda__SpliceRealloc(owner_block, mem, old_block, user, new_block);
    std::memcpy(user, mem, static_cast<std::size_t>(std::min(old_bytes, size)));
    mda__FreeBlock(old_block);
    *new_mem = user;
    return 0;
}
