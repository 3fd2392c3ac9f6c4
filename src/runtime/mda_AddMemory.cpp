// mda_AddMemory - add an independent block to an owner's chain.
#include "mda_mem_private.h"
#include "mpm.h"

int mda_AddMemory(int /*flags*/, void *owner, void *mem, void **var)
{
    // Flag 1 (array block) needs no handling: both kinds are recognised by their headers.
    MBlock *owner_block = nullptr;
    if (int rc = mda__CheckBlock(owner, &owner_block))
        return rc;
    MBlock *block = nullptr;
    if (int rc = mda__CheckBlock(mem, &block))
        return rc;
    if ((block->flags & MDA_INDEPENDENT) == 0)
        return mpm_IssueMessage(0, MDA_NOT_IND_MBLOCK, MPM_ERROR);
    // Only a lone block can be added: its own followers would be cut off, and a block
    // added to itself would close the chain into a ring.
    if (block->next != nullptr || block == owner_block || var == nullptr)
        return mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
    *var = mem;
    mda__ChainBehind(owner_block, block, var);
    return 0;
}
