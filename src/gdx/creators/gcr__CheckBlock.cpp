// gcr__CheckBlock - a block handed to a creator is an independent plain memory block
// large enough for the counts given.
#include "gcr_private.h"

int gcr__CheckBlock(const void *block, int64_t bytes)
{
    if (block == nullptr)
        return gcr__Refuse(GCR_NULL_MEMPTR);
    const auto *header =
        reinterpret_cast<const MBlock *>(static_cast<const char *>(block) - MDA_MBLOCK_SIZE);
    if (header->magic != MDA_MBLOCK_MAGIC || header->kind != MDA_PLAIN_BLOCK || !(header->flags & MDA_INDEPENDENT) ||
        header->next != nullptr || bytes < 0 || static_cast<int64_t>(header->size) - MDA_MBLOCK_SIZE < bytes)
        return gcr__Refuse(GCR_INVALID_ARG);
    return 0;
}
