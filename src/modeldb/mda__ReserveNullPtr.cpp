// mda__ReserveNullPtr - marks an entity number RESERVED with an empty entry.
#include "mda_private.h"
#include "mpm.h"

int mda__ReserveNullPtr(int model, int32_t number)
{
    mda_Model *m = mda__ModelRec(model);
    if (!m)
        return mpm_IssueMessage(0, MDA_INVALID_MODEL, MPM_ERROR);
    if (number < 0 || number > m->next_number)
        return mpm_IssueMessage(0, MDA_INVALID_PTR, MPM_ERROR);
    if (number < m->next_number) {
        // Only a number that is already reserved may be reserved again: a live entity
        // would lose its entry, a number on the free list would break the list.
        const mda_EntityEntry *entry = mda__Entry(m, number);
        if ((entry->status & MDA_RESERVED) && !mda__IsRetiredLocked(entry->status))
            return 0;
        return mpm_IssueMessage(0, MDA_INVALID_PTR, MPM_ERROR);
    }
    if (number > static_cast<int32_t>(MDA_ENTITY_MASK))
        return mpm_IssueMessage(0, MDA_NO_MORE_PTR, MPM_ERROR);
    if (const int status = mda__CoverNumber(m, number))
        return status;
    ++m->next_number;
    mda_EntityEntry *entry = mda__Entry(m, number);
    entry->mem = nullptr;
    entry->disk = mda__NoDisk(m);
    entry->tf = MDA_NO_TYPE;
    entry->status = MDA_RESERVED;
    return 0;
}
