// gdx__RemoveNurbCurveKnot - removes one knot value of a curve up to a number of times
// within a tolerance.
#include <cfloat>
#include <cmath>

#include "bsp_private.h"

int gdx__RemoveNurbCurveKnot(int /*flags*/, gdx_nurb_curve *curve, double u, int times, double tol, int *removed)
{
    if (int rc = bsp__CheckCurve(curve))
        return rc;
    const int p = curve->degree, k = p + 1, m = curve->num_of_knots - 1, n = curve->num_of_ctrl_pts;
    double *U = curve->knots;
    *removed = 0;
    if (times < 1 || !std::isfinite(u) || u == U[p] || u == U[m - p] || u < U[p] || u > U[m - p])
        return 0;
    const int r = gdx__FindKnotSpanLinear(U, m, k, u, 1);
    if (U[r] != u)
        return 0;
    int s = 1;
    while (r - s >= 0 && U[r - s] == u)
        ++s;
    if (s > p) // a break of the curve itself is not removed
        return 0;
    const int num = std::min(times, s);
    bsp__RemovalRule rule{};
    rule.bound = tol > std::sqrt(1.7976931348623158e307) ? DBL_MAX : (tol * tol) / (double(times) * times);
    rule.average = true;
    rule.weight_floor = curve->rational ? gdx__Tol(&gdx_TolRecord::ZERO_TOL) * 1e4 : -1.0;
    double temp[4 * BSP_REMOVAL_TEMP];
    const bsp__RemovalLines lines{curve->ctrl_pts, 1, 0, 4};
    const int t = bsp__RemoveKnotLines(U, m, n, p, u, r, s, num, rule, lines, temp);
    if (t == 0)
        return 0;
    curve->num_of_knots -= t;
    curve->num_of_ctrl_pts -= t;
    if (int rc = bsp__ShrinkCurveArrays(curve))
        return rc;
    *removed = t;
    return 0;
}
