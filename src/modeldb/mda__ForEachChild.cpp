// mda__ForEachChild - pairs an entity with every entity it references, all or none.
#include "mda_backptr_private.h"
#include "mpm.h"
#include "zox.h"

int mda__ForEachChild(db_ptr handle, int (*op)(db_ptr parent, db_ptr child),
                      int (*undo)(db_ptr parent, db_ptr child))
{
    void *record = nullptr;
    if (const int status = mda_Lock(0, handle, &record))
        return status;
    std::vector<db_ptr> children;
    const int walk = mda__CollectChildren(record, children);
    if (mda_Unlock(0, handle) != 0)
        return mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, "mda__ForEachChild", __LINE__);
    if (walk != 0)
        return walk;

    for (size_t i = 0; i < children.size(); ++i) {
        if (!mda__ChildEntry(children[i]))
            continue; // deleted, never handed out, or in a closed model
        if (const int status = op(handle, children[i])) {
            while (i-- > 0)
                if (mda__ChildEntry(children[i]))
                    undo(handle, children[i]);
            return status;
        }
    }
    return 0;
}
