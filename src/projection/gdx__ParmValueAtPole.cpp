// gdx__ParmValueAtPole - the parameter along a collapsed side of a surface at which the cross tangent follows a direction.
#include <cfloat>
#include <cmath>

#include "gdx_private.h"
#include "gpj.h"
#include "mth.h"

namespace {

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

} // namespace

// Picks a start by scanning fifteen samples of the side, then refines it by Newton. Only a failed
// evaluation or range query gives an error: running out of iterations still returns 0, with
// *parameter at the iterate of smallest g so far.
int gdx__ParmValueAtPole(int flags, db_ptr surface, const double direction[3], double *parameter)
{
    gdx_SurfRange range;
    if (int status = gdx_GetSurfaceRange(0, surface, range))
        return status;
    int u_closed = 0, v_closed = 0;
    // With GDX_PROJ_OPEN both closed values stay 0, so Newton steps are clamped to the range
    // instead of wrapped.
    if (!(flags & GDX_PROJ_OPEN))
        if (int status = gdx_IsSurfaceClosed(0, surface, &u_closed, &v_closed))
            return status;
    // A v side runs along u with the cross tangent Sv; a u side along v with Su.
    const bool v_side = (flags & 0x1) || (flags & 0x4);
    const double lo = v_side ? range[0] : range[2];
    const double hi = v_side ? range[1] : range[3];
    // Bit 0x1 selects the low v side, 0x4 the high one, 0x8 the low u side; with none of them set
    // the high u side is used.
    const double fixed = v_side ? ((flags & 0x1) ? range[2] : range[3]) : ((flags & 0x8) ? range[0] : range[1]);
    const bool closed = (v_side ? u_closed : v_closed) != 0;
    const int cross = v_side ? gdx_SurfIndex(0, 1) : gdx_SurfIndex(1, 0);
    const int cross1 = gdx_SurfIndex(1, 1);
    const int cross2 = v_side ? gdx_SurfIndex(2, 1) : gdx_SurfIndex(1, 2);
    double D[3 * GDX_SURF_STRIDE + 4][3];
    auto eval = [&](double t, int order) {
        return v_side ? gdx_EvalSurfDerivs(0, surface, t, fixed, order, D)
                      : gdx_EvalSurfDerivs(0, surface, fixed, t, order, D);
    };

    // The sample whose cross tangent is nearest the direction.
    const double h = (hi - lo) * 0.07142857142857142;
    // -2 lies below any cosine, so the first sample replaces it.
    double best = -2.0, t = lo;
    for (int i = 0; i <= 14; ++i) {
        const double s = i == 14 ? hi : lo + i * h;
        if (int status = eval(s, 1))
            return status;
        // The signed cosine matters here: the Newton target below is also zero for an opposite
        // tangent, so this start is what picks the right one of the two.
        const double c = mth_CosAngle(D[cross], direction, 3);
        if (c > best) {
            best = c;
            t = s;
        }
    }
    *parameter = t;

    // Newton on |direction x cross tangent|^2.
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const double step_tol = 100.0 * gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
    double previous = 1e25;
    bool grown = false;
    for (int k = 0; k < 10; ++k) {
        // Order 3 is needed because D[cross2] is a mixed third partial.
        if (int status = eval(t, 3))
            return status;
        double c[3], c1[3], c2[3];
        mth_Cross(direction, D[cross], c);
        mth_Cross(direction, D[cross1], c1);
        mth_Cross(direction, D[cross2], c2);
        const double g = Dot(c, c);
        if (g <= previous) {
            grown = false;
            *parameter = t;
            previous = g;
            if (g <= tol * tol)
                return 0;
        } else if (grown) {
            // One rise of g above the best value is tolerated; a second in a row ends the search.
            return 0;
        } else {
            grown = true;
        }
        const double num = Dot(c, c1);
        // num and den are half the first and second derivatives of g; the factor 2 cancels in the
        // quotient.
        const double den = Dot(c1, c1) + Dot(c, c2);
        // Catches a zero den as well as a quotient that would overflow.
        if (std::fabs(den) * DBL_MAX <= std::fabs(num))
            return 0;
        double dt = -num / den;
        double next = t + dt;
        const double L = hi - lo;
        if (closed && L > 0.0) {
            // On the range 0 to 1, -0.25 moves up by one period to 0.75 and 2.3 moves down by two
            // to 0.3.
            if (next < lo)
                next += std::ceil((lo - next) / L) * L;
            else if (next > hi)
                next -= std::ceil((next - hi) / L) * L;
        } else if (next < lo || next > hi) {
            next = next < lo ? lo : hi;
            // Recomputed from the clamped value, so an iterate held at a bound gives a zero step
            // and ends the loop.
            dt = next - t;
        }
        if (std::fabs(dt) <= step_tol)
            return 0;
        t = next;
    }
    return 0;
}
