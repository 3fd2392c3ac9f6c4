// olm__Find - the node at a position code.
#include "mpm.h"
#include "olm_private.h"

olm_Node *olm__Find(int flags, olm_List *list, int position)
{
    if (!list) {
        mpm_IssueMessage(0, OLM_NULLPOINTER, MPM_ERROR);
        return nullptr;
    }
    if (position == OLM_HEAD) {
        list->cursor = list->head;
    } else if (position == OLM_TAIL) {
        list->cursor = list->tail;
    } else if (position > 0) {
        if (position > list->count) {
            // The list ends before the n-th node: cycle to its end as a full pass would.
            list->cursor = list->tail;
            list->cycle = 0;
            if (!(flags & OLM__FIND_SILENT))
                mpm_IssueMessage(0, OLM_INVALIDPOSITION, MPM_ERROR, position);
            return nullptr;
        }
        list->cycle = 0;
        for (int i = 0; i < position; ++i) {
            if (!olm_Cycle(0, list)) {
                list->cycle = 0;
                if (!(flags & OLM__FIND_SILENT))
                    mpm_IssueMessage(0, OLM_INVALIDPOSITION, MPM_ERROR, position);
                return nullptr;
            }
        }
    }
    list->cycle = 0;
    return list->cursor;
}
