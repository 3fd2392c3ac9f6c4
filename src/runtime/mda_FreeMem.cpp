// mda_FreeMem - free a block and every block behind it in its chain.
#include "mda_mem_private.h"
#include "mpm.h"

int mda_FreeMem(int /*flags*/, void *mem)
{
    MBlock *block = nullptr;
    if (int rc = mda__CheckBlock(mem, &block))
        return rc;
    while (block != nullptr) {
        MBlock *next = block->next;
        mda__FreeBlock(block);
        if (next != nullptr && next->magic != MDA_MBLOCK_MAGIC)
            // A broken chain: stop rather than hand the heap a foreign address.
            return mpm_IssueMessage(0, MDA_BAD_MBLOCK, MPM_ERROR, static_cast<const void *>(next));
        block = next;
    }
    return 0;
}
