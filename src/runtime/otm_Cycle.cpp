// otm_Cycle - step through a tree in key order.
#include "mpm.h"
#include "otm_private.h"

namespace {
void thread(otm_Node *node, bool descending, otm_Node *&first, otm_Node *&prev)
{
    if (!node)
        return;
    thread(descending ? node->right : node->left, descending, first, prev);
    if (prev)
        prev->thread = node;
    else
        first = node;
    node->thread = nullptr;
    prev = node;
    thread(descending ? node->left : node->right, descending, first, prev);
}
} // namespace

otm_Node *thread(int flags, otm_Node *root)
{
    otm_Node *first = nullptr, *prev = nullptr;
    thread(root, (flags & OTM_DESCENDING) != 0, first, prev);
    return first;
}

void *otm_Cycle(int flags, otm_Tree *tree)
{
    if (!tree) {
        mpm_IssueMessage(0, OTM_NULLPOINTER, MPM_ERROR);
        return nullptr;
    }
    const int32_t k = tree->cycle++;
    if (k + 1 > tree->count) {
        tree->cycle = 0;
        return nullptr;
    }
    otm_Node *node = k == 0 ? thread(flags, tree->root) : (tree->last ? tree->last->thread : nullptr);
    if (!node) {
        // The pass lost its place (a miss or a change during it): end it, so the next
        // call starts a new pass.
        tree->cycle = 0;
        mpm_IssueMessage(0, OTM_NULLPOINTER, MPM_ERROR);
        return nullptr;
    }
    tree->last = node;
    return node->data;
}
