// mda__FreeBlock - return one block to the heap.
#include "mda_mem_private.h"

void mda__FreeBlock(MBlock *block)
{
    if (block == nullptr)
        return;
    block->magic = 0; // a stale user pointer is no longer taken for a block
    mda__HeapFree(block);
}
