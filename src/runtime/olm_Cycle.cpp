// olm_Cycle - step through a list from the head.
#include "mpm.h"
#include "olm_private.h"

void *olm_Cycle(int /*flags*/, olm_List *list)
{
    if (!list) {
        mpm_IssueMessage(0, OLM_NULLPOINTER, MPM_ERROR);
        return nullptr;
    }
    const int32_t k = list->cycle++;
    if (k + 1 > list->count) {
        list->cycle = 0;
        return nullptr;
    }
    olm_Node *node = k == 0 ? list->head : (list->cursor ? list->cursor->next : nullptr);
    if (!node) {
        // The pass lost its place (the list was changed during it): end it, so the
        // next call starts at the head again.
        list->cycle = 0;
        mpm_IssueMessage(0, OLM_NULLPOINTER, MPM_ERROR);
        return nullptr;
    }
    list->cursor = node;
    return olm_NodeData(node);
}
