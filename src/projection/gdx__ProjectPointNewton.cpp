// gdx__ProjectPointNewton - Newton iteration on both parameters for the foot of a point on
// a surface record, with a pivoted 2 x 2 solve.
#include <cfloat>
#include <cmath>

#include "gdx_private.h"
#include "gpj.h"

namespace {

// Finds the parameters at which the vector from P to the surface is perpendicular to both first
// derivatives. Each pass evaluates derivatives up to second order, keeps the point through record
// when it is no farther than the best so far, tests for convergence, solves a 2 x 2 system for the
// step and lets place bring the new parameters into the range. The outputs therefore hold the
// nearest recorded point rather than the last iterate. A finished search returns its iteration
// number, the other endings a GDX_NEWTON status.
double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Entries of an order-2 derivative table: S, Su, Suu, Sv, Suv, Svv.
constexpr int kS = gdx_SurfIndex(0, 0), kSu = gdx_SurfIndex(1, 0), kSuu = gdx_SurfIndex(2, 0);
constexpr int kSv = gdx_SurfIndex(0, 1), kSuv = gdx_SurfIndex(1, 1), kSvv = gdx_SurfIndex(0, 2);
constexpr int kEntries = kSvv + 1;

} // namespace

gdx_NewtonStatus gdx__ProjectPointNewton(int flags, const void *surface, int u_closed, int v_closed,
                                         const gdx_SurfRange *range, const double P[3], double u, double v, int limit,
                                         double point_tol, double cos_tol, double *out_u, double *out_v,
                                         double out_point[3])
{
    // Tested before the pointers, so a limit below 1 gives this status with the outputs untouched.
    if (limit < 1)
        return GDX_NEWTON_LIMIT;
    if (surface == nullptr || range == nullptr || P == nullptr || out_u == nullptr || out_v == nullptr ||
        out_point == nullptr)
        return GDX_NEWTON_SINGULAR;
    const double u0 = (*range)[0], u1 = (*range)[1], v0 = (*range)[2], v1 = (*range)[3];
    const bool norm = (flags & GDX_PROJ_NORMALISED) != 0;
    if (norm) {
        u = gdx__ProjDenorm(u, u0, u1);
        v = gdx__ProjDenorm(v, v0, v1);
    }
    // A NaN would pass through the clamps below unchanged, because its comparisons are false.
    if (!std::isfinite(u))
        u = u0;
    if (!std::isfinite(v))
        v = v0;
    u = u < u0 ? u0 : u > u1 ? u1 : u;
    v = v < v0 ? v0 : v > v1 ? v1 : v;

    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const double tol2 = tol * tol;
    const double zero_tol = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    const double e1sq = point_tol * point_tol, e2sq = cos_tol * cos_tol;

    bool written = false;
    // Normalises the outputs on the way out if record has filled them; otherwise the caller's own
    // values stay as they were.
    auto finish = [&](gdx_NewtonStatus status) {
        if (norm && written) {
            *out_u = gdx__ProjNorm(*out_u, u0, u1);
            *out_v = gdx__ProjNorm(*out_v, v0, v1);
        }
        return status;
    };
    auto record = [&](double uu, double vv, const double S[3]) {
        *out_u = uu;
        *out_v = vv;
        for (int c = 0; c < 3; ++c)
            out_point[c] = S[c];
        written = true;
    };
    // A bound point of a closed direction within tol of P ends the iteration there.
    auto bound_hit = [&](double uu, double vv) {
        double S[3];
        if (gdx__EvalSurfPointByType(0, surface, uu, vv, S) != 0)
            return false;
        const double d[3] = {S[0] - P[0], S[1] - P[1], S[2] - P[2]};
        if (Dot(d, d) > tol2)
            return false;
        record(uu, vv, S);
        return true;
    };
    // The new value of one parameter after the step: a closed direction first tries the
    // bound it crossed (true: the bound point ends the iteration) and then wraps by whole
    // periods; an open one stops at the bound, and the step becomes the one taken.
    auto place = [&](double t, double *step, double lo, double hi, bool closed, auto &&hit_at,
                     double *t_new) -> bool {
        // A closed direction leaves the step unwrapped, so the length test at the end of the pass
        // measures the real move and not the jump across the seam.
        const double period = hi - lo;
        double x = t + *step;
        if (x < lo) {
            if (closed && period > 0.0) {
                if (hit_at(lo))
                    return true;
                // With bounds 0 and 1, x = -1.3 gives ceil(1.3) = 2 periods and lands on 0.7.
                x += std::ceil((lo - x) / period) * period;
            } else {
                x = lo;
                *step = lo - t;
            }
        } else if (x > hi) {
            if (closed && period > 0.0) {
                if (hit_at(hi))
                    return true;
                x -= std::ceil((x - hi) / period) * period;
            } else {
                x = hi;
                *step = hi - t;
            }
        }
        *t_new = x < lo ? lo : x > hi ? hi : x; // rounding of whole periods
        return false;
    };

    double best = DBL_MAX;
    // Counts iterates in a row that are farther than the best. Two are tolerated, the third ends
    // the run as diverged, and an iterate no worse than the best resets the count.
    int growths = 0;
    for (int k = 1; k <= limit; ++k) {
        double D[kEntries][3];
        if (gdx__EvalSurfDerivsByType(0, surface, u, v, 2, D) != 0)
            return finish(GDX_NEWTON_SINGULAR);
        const double d[3] = {D[kS][0] - P[0], D[kS][1] - P[1], D[kS][2] - P[2]};
        const double dist = Dot(d, d);
        const double su2 = Dot(D[kSu], D[kSu]), sv2 = Dot(D[kSv], D[kSv]);
        // Right-hand sides of a du + b dv = F and b du + c dv = E, the conditions for a stationary
        // squared distance.
        const double F = -Dot(d, D[kSu]), E = -Dot(d, D[kSv]);
        if (dist <= best) {
            growths = 0;
            record(u, v, D[kS]);
            best = dist;
            if (dist <= tol2)
                return finish(k);
            // Compares squared cosines between d and each derivative without a root or division.
            // The length tests keep a vanishing derivative, whose product with d is zero too, from
            // passing as perpendicular.
            if (su2 > tol2 && sv2 > tol2 && F * F <= e2sq * dist * su2 && E * E <= e2sq * dist * sv2)
                return finish(k);
        } else if (growths > 1) {
            return finish(GDX_NEWTON_DIVERGED);
        } else {
            ++growths;
        }

        const double a = Dot(D[kSuu], d) + su2;
        const double b = Dot(D[kSuv], d) + Dot(D[kSu], D[kSv]);
        const double c = Dot(D[kSvv], d) + sv2;
        double du = 0.0, dv = 0.0;
        // Eliminates with the larger diagonal entry. For a = 4, b = 2, c = 3, F = 8, E = 7: m =
        // 0.5, cp = 2, dv = 1.5 and du = 1.25.
        if (std::fabs(a) > std::fabs(c)) {
            if (std::fabs(a) <= tol2)
                return finish(GDX_NEWTON_SINGULAR);
            const double m = b / a;
            double cp = c - m * b;
            if (std::fabs(c / a) <= zero_tol && std::fabs(E) <= zero_tol)
                cp = 0.0;
            // With no usable second pivot v stays put and u alone takes the step F / a.
            if (std::fabs(cp) <= tol2 || std::fabs(cp) <= zero_tol) {
                dv = 0.0;
                du = F / a;
            } else {
                dv = (E - F * m) / cp;
                du = (F - dv * b) / a;
            }
        } else {
            if (std::fabs(c) <= tol2)
                return finish(GDX_NEWTON_SINGULAR);
            const double m = b / c;
            double ap = a - m * b;
            if (std::fabs(a / c) <= zero_tol && std::fabs(F) <= zero_tol)
                ap = 0.0;
            du = (std::fabs(ap) <= tol2 || std::fabs(ap) <= zero_tol) ? 0.0 : (F - E * m) / ap;
            dv = (E - du * b) / c;
        }
        if (!std::isfinite(du) || !std::isfinite(dv))
            return finish(GDX_NEWTON_SINGULAR);

        double u_new = u, v_new = v;
        auto hit_u = [&](double ub) { return bound_hit(ub, v); };
        if (place(u, &du, u0, u1, u_closed != 0, hit_u, &u_new))
            return finish(k);
        // Uses u_new, so u has to be placed before v.
        auto hit_v = [&](double vb) { return bound_hit(u_new, vb); };
        if (place(v, &dv, v0, v1, v_closed != 0, hit_v, &v_new))
            return finish(k);

        double step[3];
        for (int q = 0; q < 3; ++q)
            step[q] = du * D[kSu][q] + dv * D[kSv][q];
        // du and dv are the steps after stopping at open bounds, so an iterate pressed against a
        // bound ends here with a zero step.
        if (Dot(step, step) <= e1sq)
            return finish(k);
        u = u_new;
        v = v_new;
    }
    return finish(GDX_NEWTON_LIMIT);
}
