// mda__RecordChildren - records an entity as parent of every entity it references.
#include "mda_backptr_private.h"
#include "mpm.h"
#include "zox.h"

int mda__RecordChildren(int /*flags*/, db_ptr handle)
{
    mda_Model *m = nullptr;
    const mda_EntityEntry *entry = mda__HandleEntry(handle, &m);
    if (!entry || !mda_IsValidPtr(handle))
        return mpm_IssueMessage(0, MDA_INVALID_PTR, MPM_ERROR);
    if (!m->keep_backptrs || !mda__HasPointerFields(m, entry->tf))
        return 0;

    void *record = nullptr;
    if (const int status = mda_Lock(0, handle, &record))
        return status;
    std::vector<db_ptr> children;
    const int walk = mda__CollectChildren(record, children);
    if (mda_Unlock(0, handle) != 0)
        return mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, "mda__RecordChildren", __LINE__);
    if (walk != 0)
        return walk;

    for (size_t i = 0; i < children.size(); ++i) {
        if (!mda__ChildEntry(children[i]))
            continue; // a reference to an entity that no longer exists
        if (const int status = mda_AddPtr(handle, children[i], nullptr)) {
            // Nothing stays half recorded.
            while (i-- > 0)
                if (mda__ChildEntry(children[i]))
                    mda_DeletePtr(handle, children[i]);
            return status;
        }
    }
    return 0;
}
