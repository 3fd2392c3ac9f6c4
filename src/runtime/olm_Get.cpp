// olm_Get - the data of the node at a position.
#include "mpm.h"
#include "olm_private.h"

void *olm_Get(int /*flags*/, olm_List *list, int position)
{
    if (!list) {
        mpm_IssueMessage(0, OLM_NULLPOINTER, MPM_ERROR);
        return nullptr;
    }
    olm_Node *node = olm__Find(0, list, position);
    return node ? olm_NodeData(node) : nullptr;
}
