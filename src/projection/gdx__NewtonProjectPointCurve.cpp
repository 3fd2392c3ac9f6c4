// gdx__NewtonProjectPointCurve - Newton inversion of a point on a stored curve over a given range.
#include <cfloat>
#include <cmath>

#include "gdx_private.h"
#include "gpj.h"

namespace {

// Finds the curve parameter nearest to P by driving the dot product of the tangent and the vector
// from P to the curve point to zero. The start is brought into the range, then each pass evaluates
// the curve, keeps the point if it is no farther than the best so far, tests for an end and takes
// a Newton step. The outputs therefore hold the best iterate, which need not be the last one.
// Success is reported as the number of the pass that ended the search.
double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

} // namespace

gdx_NewtonStatus gdx__NewtonProjectPointCurve(int flags, db_ptr curve, int closed, const gdx_CurveRange range,
                                              const double P[3], double t, int limit, double point_tol,
                                              double cos_tol, double *out_t, double out_point[3])
{
    if (limit < 1)
        return GDX_NEWTON_LIMIT;
    if (range == nullptr || P == nullptr || out_t == nullptr || out_point == nullptr)
        return GDX_NEWTON_SINGULAR;
    const double a = range[0];
    const double b = range[1];
    const double L = b - a;
    const bool wrap = closed != 0 && L > 0.0;
    const bool normalised = (flags & GDX_PROJ_NORMALISED) != 0;
    const double e1sq = point_tol * point_tol;
    const double e2sq = cos_tol * cos_tol;
    const double zero_tol = gdx__Tol(&gdx_TolRecord::ZERO_TOL);

    auto into_range = [&](double v) {
        if (v < a) {
            // A closed curve wraps by whole lengths: in a range from 0 to 10, -3 moves up one
            // length to 7 and 23 moves down two to 3. An open curve stops at the end it passed.
            // The inner checks catch rounding beyond the opposite end.
            v = wrap ? v + std::ceil((a - v) / L) * L : a;
            if (v > b)
                v = b;
        } else if (v > b) {
            v = wrap ? v - std::ceil((v - b) / L) * L : b;
            if (v < a)
                v = a;
        }
        return v;
    };
    if (normalised)
        t = gdx__ProjDenorm(t, a, b);
    t = std::isfinite(t) ? into_range(t) : a;

    // Every return hands back the best iterate, normalised when asked.
    auto finish = [&](int status) {
        // During the loop the output holds a true curve parameter, so it is converted here once,
        // on the way out.
        if (normalised)
            *out_t = gdx__ProjNorm(*out_t, a, b);
        return status;
    };
    *out_t = t; // defined also when the first evaluation fails
    double best = DBL_MAX;
    int growths = 0;
    for (int k = 1; k <= limit; ++k) {
        double D[3][3];
        if (gdx_EvalCurveDerivs(0, curve, t, 2, D) != 0) {
            // The best distance is still at its initial value only if no evaluation has succeeded;
            // otherwise the point already stored is kept.
            if (best == DBL_MAX)
                for (int c = 0; c < 3; ++c)
                    out_point[c] = 0.0;
            return finish(GDX_NEWTON_SINGULAR);
        }
        const double d[3] = {D[0][0] - P[0], D[0][1] - P[1], D[0][2] - P[2]};
        const double dist = Dot(d, d);
        if (dist <= best) {
            growths = 0;
            best = dist;
            *out_t = t;
            for (int c = 0; c < 3; ++c)
                out_point[c] = D[0][c];
            if (dist <= e1sq)
                return finish(k);
        } else if (growths > 1) {
            // Two passes in a row may be farther away than the best; the third ends the search. A
            // pass that equals or beats the best resets the count.
            return finish(GDX_NEWTON_DIVERGED);
        } else {
            ++growths;
        }
        const double tan2 = Dot(D[1], D[1]);
        const double f = Dot(D[1], d);
        const double df = Dot(D[2], d) + tan2;
        if (tan2 <= e1sq || std::fabs(df) <= zero_tol)
            return finish(GDX_NEWTON_SINGULAR);
        double t_new = t - f / df;
        if (!std::isfinite(t_new))
            return finish(GDX_NEWTON_SINGULAR);
        t_new = into_range(t_new);
        const double dt = t_new - t;
        // The first test measures the step in model space after the range has been applied, so a
        // step pinned at an open end has length 0 and ends the search. The second compares the
        // squared cosine between tangent and offset without dividing by a length that could be 0.
        if (dt * dt * tan2 <= e1sq || f * f <= e2sq * tan2 * dist)
            return finish(k);
        t = t_new;
    }
    return finish(GDX_NEWTON_LIMIT);
}
