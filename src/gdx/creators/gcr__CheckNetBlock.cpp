// gcr__CheckNetBlock - a control net handed to a creator is an independent array block
// of the shape its counts give.
#include "gcr_surf_private.h"

int gcr__CheckNetBlock(const void *net, int rows, int cols)
{
    if (net == nullptr)
        return gcr__Refuse(GCR_NULL_MEMPTR);
    const auto *block = reinterpret_cast<const MBlock *>(static_cast<const char *>(net) - MDA_ARRAY_USER_OFFSET);
    if (block->magic != MDA_MBLOCK_MAGIC || block->kind != MDA_ARRAY_BLOCK || !(block->flags & MDA_INDEPENDENT) ||
        block->next != nullptr)
        return gcr__Refuse(GCR_INVALID_ARG);
    const auto *array = reinterpret_cast<const mda_ArrayHeader *>(block + 1);
    if (array->ndims != 2 || array->elem_size != static_cast<int32_t>(sizeof(double)) || array->dims[0] < rows ||
        array->dims[1] < cols)
        return gcr__Refuse(GCR_INVALID_ARG);
    return 0;
}
