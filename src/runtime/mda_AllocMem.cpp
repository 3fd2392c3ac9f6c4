// mda_AllocMem - a plain zeroed block, chained behind an owner or independent.
#include "mda_mem_private.h"

int mda_AllocMem(int flags, void *owner, int32_t size, void **mem)
{
    *mem = nullptr;
    MBlock *owner_block = nullptr;
    if (owner != nullptr) {
        // Checked before anything is allocated, so a bad owner leaves no block to release.
        if (int rc = mda__CheckBlock(owner, &owner_block))
            return rc;
    }
    MBlock *block = nullptr;
    if (int rc = mda__AllocBlock(flags, size, &block))
        return rc;
    block->kind = MDA_PLAIN_BLOCK;
    void *user = mda_BlockUserPtr(block);
    *mem = user;
    // The caller's variable is recorded as the new block's link, so it has to be set before
    // chaining and stay valid while linked.
    if (owner_block != nullptr)
        mda__ChainBehind(owner_block, block, mem);
    else
        block->flags = MDA_INDEPENDENT;
    return 0;
}
