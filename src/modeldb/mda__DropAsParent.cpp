// mda__DropAsParent - removes an entity from the parents of every entity it references,
// before the entity is deleted.
#include "mda_backptr_private.h"
#include "mpm.h"
#include "zox.h"

int mda__DropAsParent(int /*flags*/, db_ptr handle)
{
    mda_Model *m = nullptr;
    const mda_EntityEntry *entry = mda__HandleEntry(handle, &m);
    if (!entry)
        return mpm_IssueMessage(0, MDA_INVALID_PTR, MPM_ERROR);
    if (!m->backptrs || !mda__HasPointerFields(m, entry->tf))
        return 0;

    void *record = nullptr;
    if (const int status = mda_Lock(0, handle, &record))
        return status;
    std::vector<db_ptr> children;
    const int walk = mda__CollectChildren(record, children);
    if (mda_Unlock(0, handle) != 0)
        return mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, "mda__DropAsParent", __LINE__);
    if (walk != 0)
        return walk;

    for (size_t i = 0; i < children.size(); ++i) {
        if (!mda__ChildEntry(children[i]))
            continue; // deleted (or never an entity): it has no parents to lose
        if (const int status = mda_DeletePtr(handle, children[i])) {
            // The deletion is refused as a whole: the parents dropped so far come back.
            while (i-- > 0)
                if (mda__ChildEntry(children[i]))
                    mda_AddPtr(handle, children[i], nullptr);
            return status;
        }
    }
    return 0;
}
