// olm_Insert - copy a record into a new list node.
#include <cstring>

#include "mpm.h"
#include "olm_private.h"

// Settles the predecessor first, then takes a node from the free chain, fills it and links it in.
// A bad position or a failed allocation therefore returns before any link or count changes.
void *olm_Insert(int /*flags*/, olm_List *list, int position, const void *data)
{
    if (!list) {
        mpm_IssueMessage(0, OLM_NULLPOINTER, MPM_ERROR);
        return nullptr;
    }

    // The predecessor; null puts the new node in front of the head.
    olm_Node *pred = nullptr;
    if (position == OLM_HEAD) {
        pred = nullptr;
    } else if (position == OLM_TAIL) {
        pred = list->tail;
    } else if (position > 0) {
        // In an empty list any positive position is accepted and the node becomes both head and
        // tail.
        if (list->count > 0) {
            // The new node is to stand at position, so its predecessor is one before: with 3
            // nodes, 4 appends after the third and 5 is refused.
            pred = olm__Find(OLM__FIND_SILENT, list, position - 1);
            if (!pred) {
                mpm_IssueMessage(0, OLM_INVALIDPOSITION, MPM_ERROR, position);
                return nullptr;
            }
        }
    } else {
        pred = list->cursor ? list->cursor->prev : nullptr;
    }

    if (!list->free && olm__NewBlock(0, list) != 0)
        return nullptr;

    olm_Node *node = list->free;
    list->free = node->next;
    void *dst = olm_NodeData(node);
    if (data)
        std::memcpy(dst, data, static_cast<size_t>(list->data_size));
    else
        std::memset(dst, 0, static_cast<size_t>(list->data_size));

    olm_Node *succ = pred ? pred->next : list->head;
    node->prev = pred;
    node->next = succ;
    if (pred)
        pred->next = node;
    else
        list->head = node;
    if (succ)
        succ->prev = node;
    else
        list->tail = node;

    list->cursor = node;
    ++list->count;
    return dst;
}
