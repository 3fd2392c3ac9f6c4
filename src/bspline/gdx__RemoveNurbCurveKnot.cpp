// gdx__RemoveNurbCurveKnot - removes one knot value of a curve up to a number of times
// within a tolerance.
#include "bsp_private.h"

// Locates u among the curve's knots, then removes it directly in the curve's own knot and point
// arrays before the counts and storage are cut to match.
int gdx__RemoveNurbCurveKnot(int /*flags*/, gdx_nurb_curve *curve, double u, int times, double tol, int *removed)
{
    if (int rc = bsp__CheckCurve(curve))
        return rc;
    *removed = 0;
    bsp__SingleRemovalSite site{};
    if (!bsp__SingleRemoval(curve->knots, curve->num_of_knots, curve->degree, u, times, tol, curve->rational != 0,
                            &site))
        return 0;
    double temp[4 * BSP_REMOVAL_TEMP];
    // One line of points, so the stride between lines is 0; points lie 4 doubles apart.
    const bsp__RemovalLines lines{curve->ctrl_pts, 1, 0, 4};
    const int t = bsp__RemoveKnotLines(curve->knots, curve->num_of_knots - 1, curve->num_of_ctrl_pts, curve->degree, u,
                                       site.r, site.s, site.num, site.rule, lines, temp);
    if (t == 0)
        return 0;
    // Each removal takes one knot and one point, keeping their difference constant.
    curve->num_of_knots -= t;
    curve->num_of_ctrl_pts -= t;
    if (int rc = bsp__ShrinkCurveArrays(curve))
        return rc;
    *removed = t;
    return 0;
}
