// mda_GetParents - the parents recorded for an entity, in recording order, in a heap
// array that the caller frees.
#include <cstdlib>

#include "mda_backptr_private.h"
#include "mpm.h"
#include "olm.h"

// Copies the parents out of the child's back-reference entry, which holds either one handle or a
// list. The outputs stay 0 and null until the array is filled, so there is nothing to free after
// an error or when no parent is recorded. The list nodes are read in place, and the copy stops at
// the counted size even if the list runs longer.
int mda_GetParents(int /*flags*/, db_ptr handle, int *count, db_ptr **parents)
{
    if (!count || !parents)
        return mpm_IssueMessage(0, MDA_NULL_MEMPTR, MPM_ERROR);
    *count = 0;
    *parents = nullptr;
    const mda_Model *m = mda__ModelRec(mda_PtrModel(handle));
    if (!m || mda_PtrNumber(handle) == 0)
        return 0;
    const mda_BackPtr *entry = mda__ParentEntry(m, mda_PtrNumber(handle));
    const int32_t n = mda__ParentCount(entry);
    if (n == 0)
        return 0;
    auto *out = static_cast<db_ptr *>(std::malloc(static_cast<size_t>(n) * sizeof(db_ptr)));
    if (!out)
        return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
    if (entry->kind == 1) {
        out[0] = static_cast<db_ptr>(entry->value);
    } else {
        const auto *list = reinterpret_cast<const olm_List *>(entry->value);
        int32_t i = 0;
        for (olm_Node *node = list->head; node && i < n; node = node->next)
            out[i++] = *static_cast<const db_ptr *>(olm_NodeData(node));
    }
    *count = n;
    *parents = out;
    return 0;
}
