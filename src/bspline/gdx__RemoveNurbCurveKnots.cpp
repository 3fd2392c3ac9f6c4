// gdx__RemoveNurbCurveKnots - removes every interior knot of a curve that can go within
// a tolerance.
#include "bsp_private.h"

int gdx__RemoveNurbCurveKnots(int /*flags*/, gdx_nurb_curve *curve, double tol, int *removed)
{
    *removed = 0;
    if (int rc = bsp__CheckCurve(curve))
        return rc;
    const int p = curve->degree, k = p + 1;
    int m = curve->num_of_knots - 1, n = curve->num_of_ctrl_pts;
    double *U = curve->knots;
    bsp__RemovalRule rule{};
    rule.bound = tol * tol;
    rule.weight_floor = curve->rational ? bsp__ZeroTol() : -1.0;
    rule.weight_from_first = !curve->rational;
    double temp[4 * BSP_REMOVAL_TEMP];
    const bsp__RemovalLines lines{curve->ctrl_pts, 1, 0, 4};
    int total = 0;
    for (int start = k; start <= n - 1;) {
        int r = start;
        while (r + 1 <= m && U[r + 1] == U[start])
            ++r;
        const int s = r - start + 1;
        if (r > n - 1 || s > p) { // the end run, or a break of the curve
            start = r + 1;
            continue;
        }
        const int t = bsp__RemoveKnotLines(U, m, n, p, U[start], r, s, s, rule, lines, temp);
        m -= t;
        n -= t;
        total += t;
        start = r + 1 - t;
    }
    if (total == 0)
        return 0;
    curve->num_of_knots -= total;
    curve->num_of_ctrl_pts -= total;
    if (int rc = bsp__ShrinkCurveArrays(curve))
        return rc;
    *removed = total;
    return 0;
}
