// gdx__FindKnotSpanLinear - the knot span of a parameter, by a linear walk from the
// nearer end of the knot vector.
#include "bsp_private.h"

int gdx__FindKnotSpanLinear(const double *knots, int last, int order, double t, int side)
{
    const int p = order - 1;
    const int n = last - order; // index of the last control point
    if (knots == nullptr || order < 1 || n < p) {
        mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
        return p > 0 ? p : 0;
    }
    const double *U = knots;
    if (t <= U[p]) {
        // The first span of non-zero length.
        for (int k = p; k <= n; ++k)
            if (U[k] < U[k + 1])
                return k;
        return p;
    }
    if (t >= U[n + 1]) {
        // The last span of non-zero length.
        for (int k = n; k >= p; --k)
            if (U[k] < U[k + 1])
                return k;
        return n;
    }
    // U[p] < t < U[n + 1] here, so both walks stop inside p ... n.
    if (3 * order >= last || t <= (U[0] + U[last]) / 2) {
        int k = order;
        if (side == -1)
            while (U[k] < t)
                ++k;
        else
            while (U[k] <= t)
                ++k;
        return k - 1;
    }
    int k = n;
    if (side == -1)
        while (U[k] >= t)
            --k;
    else
        while (U[k] > t)
            --k;
    return k;
}
