// mda_AddPtr - stores a child handle in a parent's field and records the parent among
// the child's parents: one parent is kept in the entry itself, a second one turns the
// entry into a list of parents (in recording order).
#include <cstring>

#include "mda_backptr_private.h"
#include "mpm.h"
#include "olm.h"

namespace {
constexpr int kParentsPerBlock = 5;

// Appends parent to the parents recorded in entry.
int record_parent(mda_BackPtr *entry, db_ptr parent)
{
    switch (entry->kind) {
    case 0:
        entry->value = static_cast<intptr_t>(parent);
        entry->kind = 1;
        return 0;
    case 1: {
        const db_ptr first = static_cast<db_ptr>(entry->value);
        olm_List *list = olm_Create(0, sizeof(db_ptr), kParentsPerBlock, nullptr);
        if (!list)
            return mpm_IssueMessage(0, MDA_PAR_LIST_ERR, MPM_ERROR);
        if (!olm_Insert(0, list, OLM_TAIL, &first) || !olm_Insert(0, list, OLM_TAIL, &parent)) {
            olm_Delete(0, list);
            return mpm_IssueMessage(0, MDA_PAR_LIST_ERR, MPM_ERROR);
        }
        entry->value = reinterpret_cast<intptr_t>(list);
        entry->kind = 2;
        return 0;
    }
    case 2:
        if (!olm_Insert(0, reinterpret_cast<olm_List *>(entry->value), OLM_TAIL, &parent))
            return mpm_IssueMessage(0, MDA_PAR_LIST_ERR, MPM_ERROR);
        return 0;
    default:
        return mpm_IssueMessage(0, MDA_PAR_LIST_ERR, MPM_ERROR);
    }
}
} // namespace

int mda_AddPtr(db_ptr parent, db_ptr child, db_ptr *field)
{
    if (mda_PtrNumber(child) != 0 && mda_PtrNumber(parent) != 0) {
        mda_Model *m = mda__ModelRec(mda_PtrModel(child));
        if (!m)
            return mpm_IssueMessage(0, MDA_INVALID_PTR, MPM_ERROR);
        if (m->keep_backptrs) {
            // A parent recorded for a number that names no entity would be handed on to
            // whatever entity gets the number next.
            if (!mda__ChildEntry(child))
                return mpm_IssueMessage(0, MDA_INVALID_PTR, MPM_ERROR);
            if (!m->backptrs)
                if (const int status = mda__CreatePagedArray(MDA_PAGED_ZERO, sizeof(mda_BackPtr), &m->backptrs))
                    return status;
            void *slot = nullptr;
            if (const int status = mda__PagedArrayGet(m->backptrs, mda_PtrNumber(child), &slot))
                return status;
            // Recorded before the field is stored, so that a failure changes nothing.
            if (const int status = record_parent(static_cast<mda_BackPtr *>(slot), parent))
                return status;
        }
    }
    if (field)
        std::memcpy(field, &child, sizeof child);
    return 0;
}
