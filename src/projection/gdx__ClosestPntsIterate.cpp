// gdx__ClosestPntsIterate - Newton iteration on both parameters for the closest points of
// two curves.
#include <cfloat>
#include <cmath>

#include "gdx_private.h"
#include "gpj_private.h"
#include "mth.h"

// Minimises the distance between two curves by solving, in each round, a 2x2 Newton system for the
// steps of both parameters and keeping the results within their ranges. The outputs are written
// whenever the distance does not grow, so after divergence or the limit they still hold the
// closest pair met. Success returns the number of the round, failure one of the GDX_NEWTON codes.
// Both point arrays need three entries even when dim is 2.
gdx_NewtonStatus gdx__ClosestPntsIterate(const void *curve_a, const void *curve_b, gdx__CurvePairEval eval, int dim,
                                         const double ranges[4], const int closed[2], int growth_limit, double ta,
                                         double tb, int limit, double rel_tol, double dist_tol, double *out_ta,
                                         double *out_tb, double point_a[3], double point_b[3])
{
    if (limit < 1)
        return GDX_NEWTON_LIMIT;
    auto dot = [dim](const double *x, const double *y) {
        double s = 0.0;
        for (int k = 0; k < dim; ++k)
            s += x[k] * y[k];
        return s;
    };
    // A value outside its range: into it by whole lengths and then halfway towards the
    // far end on a periodic curve, onto the bound otherwise.
    auto place = [](double t, double lo, double hi, bool periodic) {
        const double len = hi - lo;
        if (t < lo) {
            if (!periodic || !(len > 0.0))
                return lo;
            // On the periodic range 0 to 1, t = -0.3 moves by one length to 0.7 and then halfway
            // to the far end, to 0.85.
            t += std::ceil((lo - t) / len) * len;
            t = t > hi ? hi : t;
            return 0.5 * (t + hi);
        }
        if (t > hi) {
            if (!periodic || !(len > 0.0))
                return hi;
            t -= std::ceil((t - hi) / len) * len;
            t = t < lo ? lo : t;
            return 0.5 * (t + lo);
        }
        return t;
    };
    ta = place(ta, ranges[0], ranges[1], false);
    tb = place(tb, ranges[2], ranges[3], false);
    const double singular_tol = gdx__Tol(&gdx_TolRecord::SINGULAR_TOL);
    double A[3][3] = {}, B[3][3] = {};
    if (eval(curve_a, ta, A) != 0 || eval(curve_b, tb, B) != 0)
        return GDX_NEWTON_SINGULAR;
    double best = DBL_MAX;
    int growths = 0;
    for (int k = 1; k <= limit; ++k) {
        double d[3] = {0, 0, 0};
        for (int c = 0; c < dim; ++c)
            d[c] = A[0][c] - B[0][c];
        const double dist = std::sqrt(dot(d, d));
        if (dist <= best) {
            growths = 0;
            *out_ta = ta;
            *out_tb = tb;
            for (int c = 0; c < 3; ++c)
                point_a[c] = A[0][c], point_b[c] = B[0][c];
            // The first round has no earlier distance to compare with, so the distance itself
            // serves as the change.
            const double change = k == 1 ? dist : std::fabs(dist - best);
            if (dist <= dist_tol || change <= rel_tol * dist)
                return k;
            best = dist;
        } else if (++growths >= growth_limit) {
            // Only growths in a row count. With growth_limit 2 one worse step is tolerated and a
            // second one directly after it ends the iteration.
            return GDX_NEWTON_DIVERGED;
        }
        // F is the negative gradient and J the second derivatives of half the squared distance.
        // For the lines (t, 0) and (0, s) at t = 2 and s = 3, d is (2, -3), F is (-2, -3) and J
        // the identity, so one step reaches the crossing at 0 and 0.
        const double F[2] = {-dot(A[1], d), dot(B[1], d)};
        const double J[4] = {dot(A[1], A[1]) + dot(A[2], d), -dot(A[1], B[1]), -dot(A[1], B[1]),
                             dot(B[1], B[1]) - dot(B[2], d)};
        double x[2] = {0, 0};
        if (mth_Solve2x2(J, F, singular_tol, x) != 0 || !std::isfinite(x[0]) || !std::isfinite(x[1]))
            return GDX_NEWTON_SINGULAR;
        const double na = place(ta + x[0], ranges[0], ranges[1], closed[0] != 0);
        const double nb = place(tb + x[1], ranges[2], ranges[3], closed[1] != 0);
        // A parameter held at its bound keeps its evaluated derivatives.
        if (na != ta) {
            ta = na;
            if (eval(curve_a, ta, A) != 0)
                return GDX_NEWTON_SINGULAR;
        }
        if (nb != tb) {
            tb = nb;
            if (eval(curve_b, tb, B) != 0)
                return GDX_NEWTON_SINGULAR;
        }
    }
    return GDX_NEWTON_LIMIT;
}
