// bsp__InsertionSite - span, snapped value, existing occurrences and insertion count of
// a knot insertion.
#include <cmath>

#include "bsp_private.h"

int bsp__InsertionSite(const double *knots, int num_of_knots, int order, double t, int times, bsp__InsertSite *site)
{
    const double *U = knots;
    const int p = order - 1;
    const int n = num_of_knots - order - 1;
    const double tol = gdx__Tol(&gdx_TolRecord::KNOT_TOL);
    // A value outside the domain would make the knot vector decrease.
    if (!std::isfinite(t) || t < U[p] - tol || t > U[n + 1] + tol)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

    int k = gdx__FindKnotSpanLinear(U, num_of_knots - 1, order, t, 1);
    if (t != U[k] && t != U[k + 1]) {
        if (std::fabs(t - U[k + 1]) <= tol)
            t = U[k + 1];
        else if (std::fabs(t - U[k]) <= tol)
            t = U[k];
    }
    int s = 0;
    if (t == U[k]) {
        for (int i = k; i >= 0 && U[i] == t; --i)
            ++s;
    } else if (t == U[k + 1]) {
        // The right end of span k: the occurrences are counted upward, and the new knots
        // go in front of them (the span stays k <= n).
        for (int i = k + 1; i < num_of_knots && U[i] == t; ++i)
            ++s;
    }
    int r = times;
    if (s + times > p)
        r = p - s;
    site->span = k;
    site->t = t;
    site->existing = s;
    site->count = r;
    return 0;
}
