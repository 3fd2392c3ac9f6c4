// mda_ReplaceChildPtr - in each of a list of parents, switches the first pointer element
// that holds one child to another child, keeping the back-references in step.
#include <cstring>

#include "ddf.h"
#include "mda_backptr_private.h"
#include "mda_lock.h"
#include "mpm.h"
#include "zox.h"

namespace {
struct Replace {
    db_ptr parent;
    db_ptr old_child;
    db_ptr new_child;
    bool found;
    int status;
};
Replace *replace = nullptr; // the parent being searched, for the callback

// Replaces the first element that holds the old child and stops the walk there.
int mda__ReplaceChildCB(void * /*entity*/, int32_t count, int type, void *address, const ddf_FieldDesc * /*desc*/)
{
    if (type != DDF_T_PTR || count <= 0 || !address || !replace)
        return 0;
    auto *elements = static_cast<char *>(address);
    for (int32_t i = 0; i < count; ++i) {
        char *element = elements + static_cast<size_t>(i) * sizeof(db_ptr);
        db_ptr held;
        std::memcpy(&held, element, sizeof held);
        if (held != replace->old_child)
            continue;
        replace->found = true;
        replace->status = mda_ModifyPtr(replace->parent, replace->new_child, reinterpret_cast<db_ptr *>(element));
        return MDA_WALK_STOP;
    }
    return 0;
}
} // namespace

int mda_ReplaceChildPtr(int /*flags*/, int count, const db_ptr *parents, db_ptr old_child, db_ptr new_child)
{
    if (count <= 0)
        return 0;
    if (!parents)
        return mpm_IssueMessage(0, MDA_NULL_MEMPTR, MPM_ERROR);
    bool missing = false;
    for (int i = 0; i < count; ++i) {
        void *record = nullptr;
        mda_LockGuard lock;
        if (const int status = lock.Lock(0, parents[i], &record))
            return status;
        Replace here{parents[i], old_child, new_child, false, 0};
        Replace *outer = replace;
        replace = &here;
        const int walk = mda_TraverseEntity(0, record, mda__ReplaceChildCB);
        replace = outer;
        const bool modified = here.found && here.status == 0;
        if (const int status = lock.Release(0, modified ? MDA_UNLOCK_MODIFIED : 0))
            return status;
        if (here.status != 0)
            return here.status;
        if (walk != 0 && walk != MDA_WALK_STOP)
            return walk;
        if (!here.found)
            missing = true;
    }
    if (missing)
        return mpm_IssueMessage(0, MDA_CHILD_NOT_FOUND, MPM_ERROR);
    return 0;
}
