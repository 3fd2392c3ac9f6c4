// gdx__ProjectPointInfiniteConic - point projection onto a parabola, ellipse or hyperbola: closed-form candidates, then Newton.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "gdx_eval_private.h"
#include "gdx_private.h"
#include "gpj.h"
#include "gpj_private.h"
#include "mda_lock.h"
#include "mth.h"

namespace {

// Projects a point onto a parabola, hyperbola or ellipse within the record's parameter range. In
// the conic's plane, the curve equations give two candidate parameters, one from the point's x and
// one from its y, and the foot is sought between them. The record's range is narrowed to that
// span, its ends are tested against the tolerance, and otherwise Newton runs from a guess weighted
// by distance. That range is shared state: evaluations see it narrowed until the saved values
// return.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double Dist2(const double a[3], const double b[3])
{
    double s = 0.0;
    for (int c = 0; c < 3; ++c)
        s += (a[c] - b[c]) * (a[c] - b[c]);
    return s;
}

} // namespace

int gdx__ProjectPointInfiniteConic(int flags, db_ptr conic, const double P[3], int limit, double out_point[3],
                                   double *out_t)
{
    mda_LockGuard lock;
    void *record = nullptr;
    if (int status = lock.Lock(0, conic, &record))
        return status;
    auto *rec = static_cast<gdx_conic *>(record);
    // Also needed at the end, since normalising refers to the full range in its stored order, not
    // the narrowed one.
    const double saved_t0 = rec->t0, saved_t1 = rec->t1;
    // The narrowed range is put back on every path.
    struct Restore {
        gdx_conic *rec;
        double t0, t1;
        ~Restore()
        {
            rec->t0 = t0;
            rec->t1 = t1;
        }
    } restore{rec, saved_t0, saved_t1};
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const double tol2 = tol * tol;
    const double zero_tol = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    const double *c = rec->coeffs;
    const int form = rec->crvtyp;
    auto fail = [&](int status) { return lock.Release(status, 0, "gdx__ProjectPointInfiniteConic", __LINE__); };

    // P in the conic's plane, relative to its centre.
    double local[3];
    if (int status = gdx__InversePlacement(rec->matrix, P, local))
        return fail(status);
    // Rotation comes before the centre is subtracted, so the centre coefficients are read in the
    // rotated frame.
    double xy[2] = {local[0], local[1]};
    if (rec->angle != 0.0)
        mth_Rotate2D(-rec->angle, xy, xy);
    // A parabola stores its centre first and then its focal coefficient; the other forms store two
    // axis lengths and then the centre.
    const double cx = form == GDX_CONIC_PARABOLA ? c[0] : c[2];
    const double cy = form == GDX_CONIC_PARABOLA ? c[1] : c[3];
    const double x = xy[0] - cx, y = xy[1] - cy;

    double t0 = std::min(saved_t0, saved_t1), t1 = std::max(saved_t0, saved_t1);
    double ta = 0.0, tb = 0.0;
    bool decided = false;
    double decided_t = 0.0;
    if (form == GDX_CONIC_PARABOLA) {
        // A zero focal coefficient leaves no candidate of its own: the range start.
        const double half = c[2] / 2.0;
        // Inverts x = half * t * t, with the sign taken from y. For c[2] = 2 and a point at (4,
        // -3), ta is -2 and tb, from y = c[2] * t, is -1.5.
        const double ratio = std::fabs(half) > zero_tol ? x / half : 0.0;
        ta = ratio > 0.0 ? std::sqrt(ratio) : 0.0;
        if (y < 0.0)
            ta = -ta;
        tb = std::fabs(c[2]) > zero_tol ? y / c[2] : t0;
    } else if (form == GDX_CONIC_HYPERBOLA) {
        // Inverts x = c[0] / cos t. A point short of the vertex clamps to 1 and yields parameter
        // 0, the vertex itself.
        const double r = std::fabs(x) > zero_tol ? std::clamp(c[0] / x, -1.0, 1.0) : 1.0;
        ta = std::acos(r);
        if (y < 0.0)
            ta = -ta;
        tb = std::fabs(c[1]) > zero_tol ? std::atan(y / c[1]) : 0.0;
    } else {
        // Clamping keeps acos and asin defined for points beyond the axes. They cover half a turn
        // each, so the sign of the other coordinate picks the half: with axes 2 and 1, the point
        // (-1, -0.5) gives ta of about 4.19 and tb of about 3.67.
        const double rx = std::fabs(c[0]) > zero_tol ? std::clamp(x / c[0], -1.0, 1.0) : 1.0;
        const double ry = std::fabs(c[1]) > zero_tol ? std::clamp(y / c[1], -1.0, 1.0) : 0.0;
        ta = std::acos(rx);
        if (y < 0.0)
            ta = kTwoPi - ta;
        tb = std::asin(ry);
        if (x < 0.0)
            tb = std::numbers::pi - tb;
        else if (tb < 0.0)
            tb += kTwoPi;
        const double E0[3] = {c[0] * std::cos(t0), c[1] * std::sin(t0), 0.0};
        const double E1[3] = {c[0] * std::cos(t1), c[1] * std::sin(t1), 0.0};
        auto fit = [&](double *cand, const double test[3]) {
            // A candidate may be a whole turn off: in the range 6 to 7, 0.5 becomes 6.78.
            if (*cand < t0 && *cand + kTwoPi <= t1)
                *cand += kTwoPi;
            else if (*cand > t1 && *cand - kTwoPi >= t0)
                *cand -= kTwoPi;
            if (*cand >= t0 && *cand <= t1)
                return;
            // Still outside the range: a test point within tolerance of an end settles the answer
            // there and skips Newton; otherwise the nearer end becomes the candidate.
            const double d0 = Dist2(test, E0), d1 = Dist2(test, E1);
            if (d0 < tol2 || d1 < tol2) {
                decided = true;
                decided_t = d0 < tol2 ? t0 : t1;
                return;
            }
            *cand = d0 < d1 ? t0 : t1;
        };
        const double test_a[3] = {x, c[1] * std::sin(ta), 0.0};
        fit(&ta, test_a);
        if (!decided) {
            const double test_b[3] = {c[0] * std::cos(tb), y, 0.0};
            fit(&tb, test_b);
        }
    }

    double t = 0.0, D[1][3];
    if (decided) {
        t = decided_t;
        if (int status = gdx__EvalConic(0, rec, t, 0, D))
            return fail(status);
        for (int k = 0; k < 3; ++k)
            out_point[k] = D[0][k];
    } else {
        // Narrow the range to the candidates' span.
        const double lo = std::min(ta, tb), hi = std::max(ta, tb);
        // Each bound moves only if it stays inside the range. For 0 to 5, candidates 2 and 1.5
        // leave 1.5 to 2; for 0 to 1, candidates 2 and 3 change nothing.
        if (t0 < lo && lo <= t1)
            t0 = lo;
        if (hi < t1 && t0 <= hi)
            t1 = hi;
        rec->t0 = t0;
        rec->t1 = t1;
        if (int status = gdx__EvalConic(0, rec, t0, 0, D))
            return fail(status);
        const double d0 = Dist2(D[0], P);
        // A span of zero width has just one answer, whatever its distance.
        if (d0 < tol2 || t0 == t1) {
            t = t0;
            for (int k = 0; k < 3; ++k)
                out_point[k] = D[0][k];
        } else {
            double D1[1][3];
            if (int status = gdx__EvalConic(0, rec, t1, 0, D1))
                return fail(status);
            const double d1 = Dist2(D1[0], P);
            if (d1 < tol2) {
                t = t1;
                for (int k = 0; k < 3; ++k)
                    out_point[k] = D1[0][k];
            } else {
                int closed = 0;
                if (int status = gdx_IsCurveClosed(0, conic, &closed))
                    return fail(status);
                const gdx_CurveRange narrowed = {t0, t1};
                // Starts nearer the closer end: squared distances 1 and 3 over 1.5 to 2 give
                // 1.625. Neither distance is below tol2 here.
                t = t0 + (t1 - t0) * d0 / (d0 + d1);
                for (int k = 0; k < 3; ++k)
                    out_point[k] = D[0][k];
                double nt = t;
                // Its status is not examined: the best iterate is the answer.
                gdx__NewtonProjectPointCurve(0, conic, closed, narrowed, P, t, limit,
                                             gdx__Tol(&gdx_TolRecord::PNT_PROJ_TOL),
                                             gdx__Tol(&gdx_TolRecord::ANGLE_TOL), &nt, out_point);
                t = nt;
            }
        }
    }
    // Done by hand because the destructor runs only after the return expression, and with it
    // Release, has been evaluated.
    rec->t0 = saved_t0;
    rec->t1 = saved_t1;
    *out_t = (flags & GDX_PROJ_NORMALISED) ? gdx__ProjNorm(t, saved_t0, saved_t1) : t;
    return lock.Release(0, 0, "gdx__ProjectPointInfiniteConic", __LINE__);
}
