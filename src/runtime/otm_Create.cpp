// otm_Create - a new empty tree.
#include <cstdlib>

#include "mpm.h"
#include "otm_private.h"

// Validates the arguments, then fills in a zeroed descriptor. Root, last node, count and cycle
// keep their zeros, which is the state otm_Insert and otm_Cycle take for an empty tree with no
// pass begun.
otm_Tree *otm_Create(int /*flags*/, int data_size, otm_Compare compare, intptr_t user)
{
    if (data_size <= 0) {
        mpm_IssueMessage(0, OTM_INVALIDSIZE, MPM_ERROR, data_size);
        return nullptr;
    }
    if (!compare) {
        mpm_IssueMessage(0, OTM_NULLPOINTER, MPM_ERROR);
        return nullptr;
    }
    auto *tree = static_cast<otm_Tree *>(otm__HeapAlloc(sizeof(otm_Tree)));
    if (!tree) {
        mpm_IssueMessage(0, OTM_NOMEMORY, MPM_ERROR);
        return nullptr;
    }
    tree->data_size = data_size;
    tree->compare = compare;
    tree->user = user;
    return tree;
}
