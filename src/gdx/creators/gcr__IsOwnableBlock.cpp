// gcr__IsOwnableBlock - whether a pointer handed to a creator is a memory block it may
// free.
#include "gcr_surf_private.h"

int gcr__IsOwnableBlock(const void *block)
{
    if (block == nullptr)
        return 0;
    const auto *header = reinterpret_cast<const MBlock *>(static_cast<const char *>(block) - MDA_MBLOCK_SIZE);
    if (header->magic == MDA_MBLOCK_MAGIC && header->kind == MDA_PLAIN_BLOCK)
        return (header->flags & MDA_INDEPENDENT) && header->next == nullptr;
    // An array block's user pointer lies behind the array header as well.
    const auto *array = reinterpret_cast<const MBlock *>(static_cast<const char *>(block) - MDA_ARRAY_USER_OFFSET);
    return array->magic == MDA_MBLOCK_MAGIC && array->kind == MDA_ARRAY_BLOCK && (array->flags & MDA_INDEPENDENT) &&
           array->next == nullptr;
}
