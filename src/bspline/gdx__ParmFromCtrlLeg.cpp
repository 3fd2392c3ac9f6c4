// gdx__ParmFromCtrlLeg - a parameter estimate for a point near a leg of a NURB curve's
// control polygon.
#include <cfloat>

#include "bsp_private.h"
#include "mth.h"

// Splits the knot interval belonging to the leg in the ratio of the point's distances to the leg's
// two ends; leg 1 joins points 0 and 1.
int gdx__ParmFromCtrlLeg(const gdx_nurb_curve *rec, const double point[3], int leg, double *t)
{
    if (int rc = bsp__CheckCurve(rec))
        return rc;
    const int i = leg;
    if (point == nullptr || t == nullptr || i < 1 || i >= rec->num_of_ctrl_pts)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    double a[3], b[3];
    gdx__GetNurbCtrlPoint(rec, i - 1, a);
    gdx__GetNurbCtrlPoint(rec, i, b);
    double d0 = mth_Distance(3, point, a);
    const double d1 = mth_Distance(3, point, b);
    double S;
    // Each distance is scaled by its own end's weight, which inverts the uneven speed of a
    // rational segment.
    if (rec->rational) {
        d0 *= rec->ctrl_pts[4 * (i - 1) + 3];
        S = d0 + d1 * rec->ctrl_pts[4 * i + 3];
    } else {
        S = d0 + d1;
    }
    // Also catches a NaN sum.
    if (!(S > DBL_MIN))
        return mpm_IssueMessage(0, GDX_DEGNURBCURVE, MPM_ERROR);
    // Distances 1 and 3 without weights, over knots 0 to 8, give 2.
    const double *U = rec->knots;
    *t = U[i] + (U[i + rec->degree] - U[i]) * d0 / S;
    return 0;
}
