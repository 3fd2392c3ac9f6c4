// olm_Create - a new empty list.
#include <cstdlib>

#include "mpm.h"
#include "olm_private.h"

// Checks both sizes, then builds the descriptor and its first node block together, so a returned
// list has free nodes for its first inserts.
olm_List *olm_Create(int /*flags*/, int data_size, int nodes_per_block, void *user)
{
    if (data_size <= 0 || olm__Stride(data_size) == 0) {
        mpm_IssueMessage(0, OLM_INVALIDSIZE, MPM_ERROR, data_size);
        return nullptr;
    }
    if (nodes_per_block <= 0) {
        mpm_IssueMessage(0, OLM_INVALIDSIZE, MPM_ERROR, nodes_per_block);
        return nullptr;
    }
    auto *list = static_cast<olm_List *>(olm__HeapAlloc(sizeof(olm_List)));
    if (!list) {
        mpm_IssueMessage(0, OLM_NOMEMORY, MPM_ERROR);
        return nullptr;
    }
    // Fields not set here rely on the zeroed heap; a stride of 0 tells olm__NewBlock to compute
    // it.
    list->data_size = data_size;
    list->nodes_per_block = nodes_per_block;
    list->user = user;
    if (olm__NewBlock(0, list) != 0) {
        std::free(list);
        return nullptr;
    }
    return list;
}
