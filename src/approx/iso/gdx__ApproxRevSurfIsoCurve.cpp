// gdx__ApproxRevSurfIsoCurve - one iso curve of a revolved surface: the generatrix turned
// to a fixed angle, drawn at the parameters of its own approximation, or the circle that
// one generatrix point describes over part of the sweep. The angle of the normalised
// sweep parameter w is start_angle + w (end_angle - start_angle), so that a sweep stored
// with end_angle below start_angle is drawn where the surface lies.
#include <cmath>
#include <vector>

#include "gdx_approx_private.h"
#include "gdx_iso_private.h"
#include "mth.h"

namespace {
// Halvings of the chord angle at most; (1 - cos a) is exactly 0 long before.
constexpr int kMaxHalvings = 200;

// A point and its turning frame about the axis: foot F, radius vector R, B = axis x R.
struct Turn {
    double F[3], R[3], B[3];
    void Set(const gdx_rev_surf *rec, const double axis[3], const double p[3])
    {
        double dist = 0.0;
        mth_FootOnLine(rec->revolve_pnt, axis, p, &dist, F);
        mth_Sub(3, p, F, R);
        mth_Cross(axis, R, B);
    }
    void At(double theta, double out[3]) const
    {
        const double c = std::cos(theta), s = std::sin(theta);
        for (int k = 0; k < 3; ++k)
            out[k] = F[k] + R[k] * c + B[k] * s;
    }
};

// Writes a point with its parameters: through the point filter under the methods that
// follow the tolerance, else directly (room has been made).
int put(bool filtered, double tolerance, const double p[3], double u, double v)
{
    if (filtered)
        return gdx__ApproxAddPointParms(p, tolerance, u, v, 0.0, 0.0, 1.0, 1.0);
    gdx__IsoWritePoint(p);
    return gdx__ApproxStoreSurfParm(u, v, 0.0, 0.0, 1.0, 1.0);
}

// The point count of the circle of radius r over the angle A under TOLERANCE.
int circle_count(double A, double r, double tolerance, int *n)
{
    double a = std::fmin(A, MTH_PI);
    int halvings = 0;
    do {
        a /= 2.0;
    } while ((1.0 - std::cos(a)) * r > tolerance && ++halvings < kMaxHalvings);
    const double count = a > 0.0 ? A / (2.0 * a) + 1.0 : 1.0;
    if (!(count <= GDX_APPROX_MAX_CURVE_POINTS))
        return mpm_IssueMessage(0, GDX_TOOMANYPNTS, MPM_ERROR);
    *n = static_cast<int>(count);
    if (*n < 4)
        *n = r > 0.0 ? 4 : 2;
    return 0;
}
} // namespace

int gdx__ApproxRevSurfIsoCurve(int flags, const gdx_rev_surf *rec, int direction, double value, double start,
                               double end)
{
    (void)flags;
    // An empty (or incomparable) range draws nothing.
    if (!(end - start != 0.0))
        return 0;
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (ws == nullptr)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    double axis[3];
    if (mth_Normalize(3, rec->revolve_vec, axis) != 0)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double sweep = rec->end_angle - rec->start_angle;
    const bool filtered = ws->method == GDX_TOLERANCE || ws->method == GDX_NUM_OF_POINTS_PER_SEG;
    const double tolerance = ws->tolerance;
    double c[1][3], p[3];
    Turn turn;

    if (direction == 1) {
        const double theta = rec->start_angle + value * sweep;
        std::vector<double> list, walk;
        if (int status = gdx__IsoCurveParms(rec->gen_curve, true, &list))
            return status;
        if (int status = gdx__IsoListWalk(list, start, end, &walk))
            return status;
        if (int status = gdx__IsoMakeRoom(static_cast<int>(walk.size())))
            return status;
        for (double t : walk) {
            if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, rec->gen_curve, t, 0, c))
                return status;
            turn.Set(rec, axis, c[0]);
            turn.At(theta, p);
            if (int status = put(filtered, tolerance, p, t, value))
                return status;
        }
    } else {
        if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, rec->gen_curve, value, 0, c))
            return status;
        turn.Set(rec, axis, c[0]);
        const double A = std::fabs(sweep * (end - start));
        int n = ws->settings->num_u_points;
        if (ws->method == GDX_TOLERANCE) {
            if (int status = circle_count(A, mth_Length(3, turn.R), tolerance, &n))
                return status;
        } else if (ws->method == GDX_NUM_OF_POINTS_PER_SEG) {
            n = ws->settings->u_pnts_per_seg;
        }
        if (n < 2)
            n = 2;
        if (int status = gdx__IsoMakeRoom(n))
            return status;
        for (int j = 0; j < n; ++j) {
            const double w = gdx__IsoStep(start, end, j, n);
            turn.At(rec->start_angle + w * sweep, p);
            if (int status = put(filtered, tolerance, p, value, w))
                return status;
        }
    }
    ws->chain_start = ws->num_points;
    return 0;
}
