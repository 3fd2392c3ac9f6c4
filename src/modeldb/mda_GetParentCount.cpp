// mda_GetParentCount - how many parents are recorded for an entity.
#include "mda_backptr_private.h"
#include "mpm.h"

int mda_GetParentCount(int /*flags*/, db_ptr handle, int *count)
{
    if (!count)
        return mpm_IssueMessage(0, MDA_NULL_MEMPTR, MPM_ERROR);
    *count = 0;
    const mda_Model *m = mda__ModelRec(mda_PtrModel(handle));
    if (!m || mda_PtrNumber(handle) == 0)
        return 0;
    *count = mda__ParentCount(mda__ParentEntry(m, mda_PtrNumber(handle)));
    return 0;
}
