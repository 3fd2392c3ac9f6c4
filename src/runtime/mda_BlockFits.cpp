// mda_BlockFits - whether a member block has the shape a record's counts give it.
#include "mda_mem_private.h"

bool mda_BlockFits(const void *mem, int32_t elem_size, int ndims, const int32_t *extents)
{
    if (elem_size < 1 || ndims < 1 || ndims > 4 || extents == nullptr)
        return false;
    const MBlock *block = mda__BlockOf(mem);
    if (block == nullptr)
        return false;
    // One dimension needs only enough room: 10 elements of 8 bytes fit a block of 80 bytes or
    // more. The product is taken in 64 bits so that large counts cannot wrap.
    if (ndims == 1)
        return block->kind == MDA_PLAIN_BLOCK && extents[0] >= 0 &&
               static_cast<int64_t>(extents[0]) * elem_size <= mda__UserBytes(block);
    if (block->kind != MDA_ARRAY_BLOCK)
        return false;
    // Row pointers depend on the shape, so arrays must match exactly.
    const mda_ArrayHeader *header = mda__ArrayHeaderOf(mem);
    if (header->ndims != ndims || header->elem_size != elem_size)
        return false;
    for (int i = 0; i < ndims; ++i)
        if (header->dims[i] != extents[i])
            return false;
    return true;
}
