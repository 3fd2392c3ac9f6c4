// mda__ForEachChild - pairs an entity with every entity it references, all or none.
#include "mda_backptr_private.h"
#include "mda_lock.h"
#include "mpm.h"
#include "zox.h"

int mda__ForEachChild(db_ptr handle, int (*op)(db_ptr parent, db_ptr child),
                      int (*undo)(db_ptr parent, db_ptr child))
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, handle, &record))
        return status;
    std::vector<db_ptr> children;
    if (const int walk = lock.Release(mda__CollectChildren(record, children)))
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
