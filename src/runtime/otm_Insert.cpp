// otm_Insert - find-or-insert into a height-balanced tree.
#include <cstdlib>
#include <cstring>

#include "mpm.h"
#include "otm_private.h"

// Looks a record up and, on a miss, adds a heap copy as a leaf and restores the AVL balance with
// at most one single or double rotation. The walk down remembers s, the deepest node that already
// leans, because no balance above it can change. The new node is complete before it is linked, and
// a half-built one is freed, so a failed allocation leaves the tree as it was.
otm_Node *otm__NewNode(int /*flags*/, otm_Tree *tree, const void *record)
{
    auto *node = static_cast<otm_Node *>(otm__HeapAlloc(sizeof(otm_Node)));
    if (!node) {
        mpm_IssueMessage(0, OTM_NOMEMORY, MPM_ERROR);
        return nullptr;
    }
    node->data = otm__HeapAlloc(static_cast<size_t>(tree->data_size));
    if (!node->data) {
        std::free(node);
        mpm_IssueMessage(0, OTM_NOMEMORY, MPM_ERROR);
        return nullptr;
    }
    std::memcpy(node->data, record, static_cast<size_t>(tree->data_size));
    return node;
}

namespace {
// The child of a node on side a (-1 left, +1 right).
otm_Node *&child(otm_Node *node, int a) { return a < 0 ? node->left : node->right; }
// Any compare result becomes -1 or +1, so it can be stored as a balance and negated: -7 gives -1.
int side(int c) { return c < 0 ? -1 : 1; }
} // namespace

void *otm_Insert(int /*flags*/, otm_Tree *tree, const void *record)
{
    if (!tree || !record || !tree->compare) {
        mpm_IssueMessage(0, OTM_NULLPOINTER, MPM_ERROR);
        return nullptr;
    }

    if (!tree->root) {
        otm_Node *node = otm__NewNode(0, tree, record);
        if (!node)
            return nullptr;
        tree->root = node;
        tree->last = node;
        tree->count = 1;
        tree->cycle = 0;
        return node->data;
    }

    // Walk down; s is the last node on the path with a non-zero balance (the root when
    // there is none), s_parent its parent.
    otm_Node *s = tree->root, *s_parent = nullptr;
    otm_Node *p = tree->root;
    int c = 0;
    for (;;) {
        c = tree->compare(record, p->data);
        if (c == 0) {
            tree->last = p;
            return p->data;
        }
        otm_Node *q = child(p, side(c));
        if (!q)
            break;
        if (q->balance != 0) {
            s = q;
            s_parent = p;
        }
        p = q;
    }
    if (s_parent ? (s_parent->left != s && s_parent->right != s) : tree->root != s) {
        mpm_IssueMessage(0, OTM_LOGICERROR, MPM_FATAL);
        return nullptr;
    }

    otm_Node *node = otm__NewNode(0, tree, record);
    if (!node)
        return nullptr;
    child(p, side(c)) = node;
    tree->last = node;
    tree->cycle = 0;
    ++tree->count;

    // Nodes strictly between s and the new node lean towards the new node.
    const int a = side(tree->compare(record, s->data));
    // Read after linking, so r is the new node itself when s is its parent, and the loop does not
    // run.
    otm_Node *r = child(s, a);
    for (otm_Node *t = r; t != node;) {
        const int b = side(tree->compare(record, t->data));
        t->balance = b;
        t = child(t, b);
    }

    // Only the root can be s with balance 0, so the whole tree grows one level and needs no
    // rotation.
    if (s->balance == 0) {
        s->balance = a;
        return node->data;
    }
    // The new node went to the shorter side of s, so its height is unchanged.
    if (s->balance == -a) {
        s->balance = 0;
        return node->data;
    }

    otm_Node *top;
    // Inserting 1, 2, 3 ends here: s is 1, r is 2, and 2 becomes the top with 1 and 3 below it.
    if (r->balance == a) {
        // Single rotation.
        child(s, a) = child(r, -a);
        child(r, -a) = s;
        s->balance = 0;
        r->balance = 0;
        top = r;
    } else {
        // Double rotation through r's inner child g.
        otm_Node *g = child(r, -a);
        // The subtrees of g lie between s and r in key order, so each gets one. Inserting 1, 3, 2
        // makes g = 2 the top.
        child(r, -a) = child(g, a);
        child(s, a) = child(g, -a);
        child(g, a) = r;
        child(g, -a) = s;
        // The shorter subtree of g went to s, which now leans away from side a.
        if (g->balance == a) {
            s->balance = -a;
            r->balance = 0;
        } else if (g->balance == 0) {
            s->balance = 0;
            r->balance = 0;
        } else {
            s->balance = 0;
            r->balance = a;
        }
        g->balance = 0;
        top = g;
    }
    if (!s_parent)
        tree->root = top;
    else if (s_parent->left == s)
        s_parent->left = top;
    else
        s_parent->right = top;
    return node->data;
}
