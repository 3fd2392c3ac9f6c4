// olm__NewBlock - a new block of list nodes.
#include <cstdlib>

#include "mpm.h"
#include "olm_private.h"

// Allocates the block record and its node memory separately, chains the nodes as free and puts the
// block on the list that olm_Delete walks. Both allocations come before the chains are touched, so
// running out of memory leaves them as they were.
int olm__NewBlock(int /*flags*/, olm_List *list)
{
    if (!list)
        return mpm_IssueMessage(0, OLM_NULLPOINTER, MPM_ERROR);
    if (list->stride == 0)
        list->stride = olm__Stride(list->data_size);
    if (list->stride <= 0 || list->nodes_per_block <= 0)
        return mpm_IssueMessage(0, OLM_INVALIDSIZE, MPM_ERROR, static_cast<int>(list->data_size));

    auto *block = static_cast<olm_Block *>(olm__HeapAlloc(sizeof(olm_Block)));
    if (!block)
        return mpm_IssueMessage(0, OLM_NOMEMORY, MPM_ERROR);
    const size_t stride = static_cast<size_t>(list->stride);
    const size_t n = static_cast<size_t>(list->nodes_per_block);
    char *mem = static_cast<char *>(olm__HeapAlloc(n * stride));
    if (!mem) {
        std::free(block);
        return mpm_IssueMessage(0, OLM_NOMEMORY, MPM_ERROR);
    }

    // Chain the new nodes in address order in front of the (empty) free chain.
    olm_Node *next = list->free;
    // The test decrements i before the body, since an unsigned i could not drop below 0 to end the
    // loop. With n = 3 it visits 2, 1, 0, which leaves node 0 first.
    for (size_t i = n; i-- > 0;) {
        auto *node = reinterpret_cast<olm_Node *>(mem + i * stride);
        node->next = next;
        node->prev = nullptr;
        next = node;
    }
    list->free = next;

    block->nodes = mem;
    block->next = list->blocks;
    list->blocks = block;
    return 0;
}
