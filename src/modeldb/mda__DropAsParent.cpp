// mda__DropAsParent - removes an entity from the parents of every entity it references,
// before the entity is deleted.
#include "mda_backptr_private.h"
#include "mpm.h"

int mda__DropAsParent(int /*flags*/, db_ptr handle)
{
    mda_Model *m = nullptr;
    const mda_EntityEntry *entry = mda__HandleEntry(handle, &m);
    if (!entry)
        return mpm_IssueMessage(0, MDA_INVALID_PTR, MPM_ERROR);
    if (!m->backptrs || !mda__HasPointerFields(m, entry->tf))
        return 0;
    // The deletion is refused as a whole: the parents dropped so far come back.
    return mda__ForEachChild(handle, mda_DeletePtr, [](db_ptr parent, db_ptr child) {
        return mda_AddPtr(parent, child, nullptr);
    });
}
