// mda_GetParentsOfType - the parents of an entity whose type form is a given one.
#include <cstdlib>

#include "mda_backptr_private.h"
#include "mpm.h"

// Filters the array from mda_GetParents in place, keeping its order: if the first and third of
// three parents match, the third moves to slot 1 and the count is 2. With no match the array is
// freed and null returned.
int mda_GetParentsOfType(int flags, db_ptr handle, TF tf, int *count, db_ptr **parents)
{
    if (!count || !parents)
        return mpm_IssueMessage(0, MDA_NULL_MEMPTR, MPM_ERROR);
    int all_count = 0;
    db_ptr *all = nullptr;
    if (const int status = mda_GetParents(flags, handle, &all_count, &all))
        return status;
    int kept = 0;
    for (int i = 0; i < all_count; ++i)
        if (mda_GetEntityTF(all[i]) == tf)
            all[kept++] = all[i];
    if (kept == 0) {
        std::free(all);
        all = nullptr;
    }
    *count = kept;
    *parents = all;
    return 0;
}
