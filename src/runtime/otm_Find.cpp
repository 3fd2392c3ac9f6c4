// otm_Find - look up a record by key.
#include "mpm.h"
#include "otm_private.h"

// Descends from the root by the sign of compare, left for negative and right for positive, so the
// function must order keys just as it did when the records were inserted.
void *otm_Find(int flags, otm_Tree *tree, const void *key)
{
    if (!tree || !key || !tree->compare) {
        mpm_IssueMessage(0, OTM_NULLPOINTER, MPM_ERROR);
        return nullptr;
    }
    otm_Node *p = tree->root;
    while (p) {
        const int c = tree->compare(key, p->data);
        if (c == 0) {
            tree->last = p;
            return p->data;
        }
        p = c < 0 ? p->left : p->right;
    }
    tree->last = nullptr;
    if (!(flags & OTM_SILENT))
        mpm_IssueMessage(0, OTM_NOTFOUND, MPM_ERROR);
    return nullptr;
}
