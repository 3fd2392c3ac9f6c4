// bsp__CheckKnotVector - the checks a knot direction passes before a routine indexes it.
#include "bsp_private.h"

int bsp__CheckKnotVector(int degree, int order, int num_of_knots, int num_of_ctrl_pts, const double *knots,
                         const void *points)
{
    if (degree > GDX_MAX_DEG)
        return mpm_IssueMessage(0, GDX_MAXDEGEXCEEDED, MPM_ERROR, GDX_MAX_DEG);
    if (degree < 0 || order != degree + 1 || num_of_ctrl_pts < order ||
        static_cast<long>(num_of_knots) != static_cast<long>(num_of_ctrl_pts) + order || knots == nullptr ||
        points == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // The domain must hold at least one span of non-zero length (false for NaN ends).
    if (!(knots[degree] < knots[num_of_ctrl_pts]))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return 0;
}
