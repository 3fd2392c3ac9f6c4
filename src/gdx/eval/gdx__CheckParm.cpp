// gdx__CheckParm - the parameter check of every evaluator: a parameter just outside its
// range is set onto the end, one further out is refused.
#include "gdx_eval_private.h"

int gdx__CheckParm(int flags, double *t, double lo, double hi)
{
    if (flags & GDX_NORMALISED) {
        lo = 0.0;
        hi = 1.0;
    }
    const double tol = gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
    const double v = *t;
    // Written so that a parameter that is not a number is refused too.
    if (!(v >= lo - tol && v <= hi + tol))
        return mpm_IssueMessage(0, GDX_PARMOUTOFRANGE, MPM_ERROR);
    if (v < lo)
        *t = lo;
    else if (v > hi)
        *t = hi;
    else if (flags & GDX_SNAP_TO_ENDS) {
        if (v - lo < tol)
            *t = lo;
        else if (hi - v < tol)
            *t = hi;
    }
    return 0;
}
