// mda_FreeMemBlock - remove one block from its owner's chain and free it.
#include "mda_mem_private.h"

int mda_FreeMemBlock(int flags, void *owner, void *mem)
{
    // Flag 2 (array block) needs no handling: both kinds are recognised by their headers.
    MBlock *block = nullptr;
    if (int rc = mda__CheckBlock(mem, &block))
        return rc;
    if (owner != nullptr) {
        MBlock *owner_block = nullptr;
        if (int rc = mda__CheckBlock(owner, &owner_block))
            return rc;
        MBlock *pred = mda__FindPred(owner_block, block);
        if (pred == nullptr)
            return 0; // not in the owner's chain: left alone
        pred->next = block->next;
        pred->link = block->link;
        // The unlinked block stands alone from now on.
        block->next = nullptr;
        block->link = nullptr;
        block->flags = static_cast<uint8_t>(block->flags | MDA_INDEPENDENT);
    }
    if ((flags & 1) == 0)
        mda__FreeBlock(block);
    return 0;
}
