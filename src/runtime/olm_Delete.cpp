// olm_Delete - free a list with all its blocks.
#include <cstdlib>

#include "mpm.h"
#include "olm_private.h"

int olm_Delete(int /*flags*/, olm_List *list)
{
    if (!list)
        return mpm_IssueMessage(0, OLM_NULLPOINTER, MPM_ERROR);
    olm_Block *block = list->blocks;
    while (block) {
        olm_Block *next = block->next;
        std::free(block->nodes);
        std::free(block);
        block = next;
    }
    std::free(list);
    return 0;
}
