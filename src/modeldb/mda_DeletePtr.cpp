// mda_DeletePtr - removes a parent from a child's parents: the single parent, or the
// first list member equal to it; a list that becomes empty is freed.
#include "mda_backptr_private.h"
#include "mpm.h"
#include "olm.h"

int mda_DeletePtr(db_ptr parent, db_ptr child)
{
    if (mda_PtrNumber(child) == 0 || mda_PtrNumber(parent) == 0)
        return 0;
    // A child in a model that is not open has no parents to drop.
    mda_Model *m = mda__ModelRec(mda_PtrModel(child));
    if (!m || !m->keep_backptrs)
        return 0;
    if (!m->backptrs)
        return mpm_IssueMessage(0, MDA_NO_BACKPTRS, MPM_ERROR);
    mda_BackPtr *entry = mda__ParentEntry(m, mda_PtrNumber(child));
    if (!entry)
        return mpm_IssueMessage(0, MDA_PAR_NOT_FOUND, MPM_ERROR);

    if (entry->kind == 1) {
        if (static_cast<db_ptr>(entry->value) != parent)
            return mpm_IssueMessage(0, MDA_PAR_NOT_FOUND, MPM_ERROR);
        entry->value = 0;
        entry->kind = 0;
        return 0;
    }
    if (entry->kind != 2 || entry->value == 0)
        return mpm_IssueMessage(0, MDA_PAR_NOT_FOUND, MPM_ERROR);

    auto *list = reinterpret_cast<olm_List *>(entry->value);
    // The position of the first member equal to parent (the nodes are read in place, so
    // no pass of the list is left half done).
    int position = 0;
    int index = 1;
    for (olm_Node *node = list->head; node; node = node->next, ++index)
        if (*static_cast<const db_ptr *>(olm_NodeData(node)) == parent) {
            position = index;
            break;
        }
    if (position == 0)
        return mpm_IssueMessage(0, MDA_PAR_NOT_FOUND, MPM_ERROR);
    if (olm_Remove(0, list, position) != 0)
        return mpm_IssueMessage(0, MDA_PAR_LIST_ERR, MPM_ERROR);
    if (list->count == 0) {
        olm_Delete(0, list);
        entry->value = 0;
        entry->kind = 0;
    }
    return 0;
}
