// olm_Clear - empty a list, keeping its blocks.
#include "mpm.h"
#include "olm_private.h"

// Empties the list in constant time by splicing its whole node chain in front of the free chain,
// where olm_Insert takes nodes before asking for a new block.
int olm_Clear(int /*flags*/, olm_List *list)
{
    if (!list)
        return mpm_IssueMessage(0, OLM_NULLPOINTER, MPM_ERROR);
    if (list->head) {
        list->tail->next = list->free;
        list->free = list->head;
    }
    list->head = nullptr;
    list->tail = nullptr;
    list->cursor = nullptr;
    list->count = 0;
    list->cycle = 0;
    return 0;
}
