// mda__NewNumber - entity numbers: the free list first, then the next never-used number.
#include "mda_private.h"
#include "mpm.h"

int mda__NewNumber(int model, db_ptr *handle)
{
    mda_Model *m = mda__ModelRec(model);
    if (!m)
        return mpm_IssueMessage(0, MDA_INVALID_MODEL, MPM_ERROR);
    int32_t number;
    if (m->free_head != 0) {
        // The free list runs through the disk words of DELETED entries, newest first.
        number = m->free_head;
        mda_EntityEntry *entry = mda__Entry(m, number);
        m->free_head = static_cast<int32_t>(entry->disk);
        // A parent entry left behind by the number's previous entity is not handed on.
        if (mda_BackPtr *parents = mda__ParentEntry(m, number))
            mda__ClearParentEntry(parents);
    } else {
        number = m->next_number;
        if (number > static_cast<int32_t>(MDA_ENTITY_MASK))
            return mpm_IssueMessage(0, MDA_NO_MORE_PTR, MPM_ERROR);
        if (const int status = mda__CoverNumber(m, number))
            return status;
        ++m->next_number;
    }
    *handle = mda_MakePtr(model, number);
    return 0;
}
