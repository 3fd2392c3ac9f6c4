// gdx__ProjectPointNurbCurve - Newton inversion of a point on an in-memory NURB curve record.
#include <cfloat>
#include <cmath>

#include "gdx_eval_private.h"
#include "gpj.h"

namespace {

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

} // namespace

int gdx__ProjectPointNurbCurve(int /*flags*/, const gdx_nurb_curve *curve, const double point[3], double t, int limit,
                               double point_tol, double cos_tol, double *out_t, double out_point[3])
{
    if (limit < 1)
        return GDX_NEWTON_LIMIT;
    if (curve == nullptr || point == nullptr || out_t == nullptr || out_point == nullptr)
        return GDX_NEWTON_SINGULAR;
    const double a = curve->bounds[0];
    const double b = curve->bounds[1];
    const double L = b - a;
    const bool closed = curve->closed != 0 && L > 0.0;
    const double e1sq = point_tol * point_tol;
    const double e2sq = cos_tol * cos_tol;
    const double zero_tol = gdx_Tolerances ? gdx_Tolerances->ZERO_TOL : GDX_DEFAULT_ZERO_TOL;

    // A parameter outside the bounds moves by whole periods into them on a closed curve
    // and onto the nearer bound otherwise (the evaluator refuses parameters outside).
    auto into_bounds = [&](double v) {
        if (v < a) {
            v = closed ? v + std::ceil((a - v) / L) * L : a;
            if (v > b) // rounding of a whole number of periods
                v = b;
        } else if (v > b) {
            v = closed ? v - std::ceil((v - b) / L) * L : b;
            if (v < a)
                v = a;
        }
        return v;
    };
    t = std::isfinite(t) ? into_bounds(t) : a;

    double best = DBL_MAX;
    int growths = 0;
    for (int k = 1; k <= limit; ++k) {
        double D[3][3];
        if (gdx__EvalNurbCurve(0, curve, t, 2, D) != 0)
            return GDX_NEWTON_SINGULAR;
        const double d[3] = {D[0][0] - point[0], D[0][1] - point[1], D[0][2] - point[2]};
        const double dist = Dot(d, d);
        if (dist <= best) {
            growths = 0;
            best = dist;
            *out_t = t;
            for (int c = 0; c < 3; ++c)
                out_point[c] = D[0][c];
            if (dist <= e1sq)
                return k;
        } else if (growths > 1) {
            return GDX_NEWTON_DIVERGED;
        } else {
            ++growths; // go on from the worse point
        }

        const double tan2 = Dot(D[1], D[1]);
        const double f = Dot(D[1], d);
        const double df = Dot(D[2], d) + tan2;
        if (tan2 <= e1sq || std::fabs(df) <= zero_tol)
            return GDX_NEWTON_SINGULAR;

        double t_new = t - f / df;
        if (!std::isfinite(t_new))
            return GDX_NEWTON_SINGULAR;
        t_new = into_bounds(t_new);

        const double dt = t_new - t;
        if (dt * dt * tan2 <= e1sq || f * f <= e2sq * tan2 * dist)
            return k; // the outputs hold the best point, not t_new
        t = t_new;
    }
    return GDX_NEWTON_LIMIT;
}
