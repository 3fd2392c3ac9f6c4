// olm_Remove - unlink the node at a position.
#include "mpm.h"
#include "olm_private.h"

int olm_Remove(int /*flags*/, olm_List *list, int position)
{
    if (!list)
        return mpm_IssueMessage(0, OLM_NULLPOINTER, MPM_ERROR);

    olm_Node *const cursor = list->cursor;
    olm_Node *node = olm__Find(0, list, position);
    if (!node) {
        // Nothing at that position. A position beyond the list was reported by the
        // lookup; an empty list is not an error worth a message, but never a success.
        return OLM_INVALIDPOSITION;
    }

    if (node->prev)
        node->prev->next = node->next;
    else
        list->head = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        list->tail = node->prev;

    if (node != cursor)
        list->cursor = cursor;
    else
        list->cursor = node->next ? node->next : node->prev;

    node->prev = nullptr;
    node->next = list->free;
    list->free = node;
    --list->count;
    list->cycle = 0;
    return 0;
}
