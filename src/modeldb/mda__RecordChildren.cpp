// mda__RecordChildren - records an entity as parent of every entity it references.
#include "mda_backptr_private.h"
#include "mpm.h"

int mda__RecordChildren(int /*flags*/, db_ptr handle)
{
    mda_Model *m = nullptr;
    const mda_EntityEntry *entry = mda__HandleEntry(handle, &m);
    if (!entry || !mda_IsValidPtr(handle))
        return mpm_IssueMessage(0, MDA_INVALID_PTR, MPM_ERROR);
    if (!m->keep_backptrs || !mda__HasPointerFields(m, entry->tf))
        return 0;
    // Nothing stays half recorded.
    return mda__ForEachChild(
        handle, [](db_ptr parent, db_ptr child) { return mda_AddPtr(parent, child, nullptr); }, mda_DeletePtr);
}
