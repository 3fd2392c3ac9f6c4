// mda__ArraySize - the user or element bytes of a block.
#include "mda_mem_private.h"
#include "mpm.h"

// Derives the byte count from the header that mda__CheckBlock finds; *size stays 0 on every early
// return.
int mda__ArraySize(int kind, const void *user, int32_t *size)
{
    *size = 0;
    if (user == nullptr)
        return 0;
    MBlock *block = nullptr;
    if (int rc = mda__CheckBlock(user, &block))
        return rc;
    if ((kind == MDA_PLAIN_BLOCK) != (block->kind == MDA_PLAIN_BLOCK))
        return mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
    // For an array, data_offset counts from the array header, so subtracting it drops that header
    // and the row-pointer tables together.
    if (block->kind == MDA_PLAIN_BLOCK)
        *size = mda__UserBytes(block);
    else
        *size = mda__UserBytes(block) - mda__ArrayHeaderOf(user)->data_offset;
    return 0;
}
