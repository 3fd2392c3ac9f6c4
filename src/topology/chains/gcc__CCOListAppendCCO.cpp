// gcc__CCOListAppendCCO - appends a deep copy of a curve chain to a list.
#include <cstdlib>

#include "topology_private.h"

// Grows the list by one slot and copies the chain's cells into it; an empty chain takes a slot
// too.
int gcc__CCOListAppendCCO(int, db_ptr owner, const CCO *chain, CCO_LIST *list)
{
    auto *block = static_cast<CCO *>(std::realloc(list->ccos, sizeof(CCO) * static_cast<size_t>(list->count + 1)));
    if (block == nullptr)
        return mpm_IssueMessage(0, GCC_NOMEMORY, MPM_FATAL);
    // Only the first chain sets the list's owner.
    if (list->count == 0)
        list->owner = owner;
    list->ccos = block;
    CCO &slot = block[list->count];
    // realloc leaves the new slot uninitialised.
    slot = CCO{};
    slot.owner = chain->owner;
    if (chain->count > 0) {
        if (int status = gcc__CCOCopyCells(GCC_CELLS_COPY, chain, &slot)) {
            // The count has not grown yet, so a longer list simply ignores the spare slot.
            if (list->count == 0) {
                std::free(list->ccos);
                list->ccos = nullptr;
            }
            return status;
        }
    }
    ++list->count;
    return 0;
}
