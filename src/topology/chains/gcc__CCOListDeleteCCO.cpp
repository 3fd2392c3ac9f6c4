// gcc__CCOListDeleteCCO - removes one chain from a curve-chain list.
#include <cstdlib>

#include "topology_private.h"

int gcc__CCOListDeleteCCO(int, CCO_LIST *list, int index)
{
    if (index < 0 || index >= list->count)
        return mpm_IssueMessage(0, GCC_INVALID_CCOLIST_INDEX, MPM_ERROR);
    gcc__CCOFree(nullptr, &list->ccos[index]);
    // The later chains move down one slot; their cell blocks move with them.
    for (int i = index; i + 1 < list->count; ++i)
        list->ccos[i] = list->ccos[i + 1];
    --list->count;
    if (list->count == 0) {
        std::free(list->ccos);
        list->ccos = nullptr;
        return 0;
    }
    if (auto *block = static_cast<CCO *>(std::realloc(list->ccos, sizeof(CCO) * static_cast<size_t>(list->count))))
        list->ccos = block;
    return 0;
}
