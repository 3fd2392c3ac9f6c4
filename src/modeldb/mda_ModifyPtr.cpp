// mda_ModifyPtr - switches a parent's pointer field from the child it holds to another
// one, keeping the back-references in step.
#include <cstring>

#include "mda_backptr_private.h"
#include "mpm.h"

int mda_ModifyPtr(db_ptr parent, db_ptr child, db_ptr *field)
{
    if (!field)
        return mpm_IssueMessage(0, MDA_NULL_MEMPTR, MPM_ERROR);
    db_ptr old_child;
    std::memcpy(&old_child, field, sizeof old_child);
    if (const int status = mda_DeletePtr(parent, old_child))
        return status;
    if (const int status = mda_AddPtr(parent, child, field)) {
        // The field still holds the old child: its back-reference is put back.
        mda_AddPtr(parent, old_child, nullptr);
        return status;
    }
    return 0;
}
