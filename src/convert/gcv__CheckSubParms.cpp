// gcv__CheckSubParms - the check of one direction of a sub-surface rectangle.
#include <cmath>

#include "gcv_private.h"

int gcv__CheckSubParms(db_ptr source, int mode, int closed, double lo, double hi, double *start, double *end)
{
    bool ok = std::isfinite(*start) && std::isfinite(*end) && *start != *end;
    // Snapping can merge two distinct values, for example one just below lo and lo itself, so they
    // are compared again. The caller's values keep the snapped numbers even when the check then
    // fails.
    if (ok && (mode & GCV_SUB_IN_RANGE))
        ok = gcv__SnapIntoRange(*start, lo, hi) && gcv__SnapIntoRange(*end, lo, hi) && *start != *end;
    if (ok && *end < *start)
        ok = (mode & GCV_SUB_ANY_ORDER) || ((mode & GCV_SUB_WRAP) && closed);
    if (!ok)
        return mpm_IssueMessage(0, GDX_BADSUBPARMS, MPM_ERROR, source);
    return 0;
}
