// gdx__ApproxOffRevSurfIsoCurve - one iso curve of an offset revolved surface: the planar
// offset of the generating curve turned to a fixed angle, or the circle that one point of
// that offset describes over part of the sweep.
#include <cmath>
#include <vector>

#include "gdx_approx_private.h"
#include "gdx_iso_private.h"
#include "gdx_private.h"
#include "mth.h"

namespace {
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

} // namespace

int gdx__ApproxOffRevSurfIsoCurve(int flags, const gdx_rev_surf *rec, double d, int direction, double value,
                                  double start, double end)
{
    (void)flags;
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (ws == nullptr)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    // An empty (or incomparable) range draws nothing.
    if (!(end - start != 0.0))
        return 0;
    double axis[3];
    if (mth_Normalize(3, rec->revolve_vec, axis) != 0)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    double q[3];
    if (int status = gdx__OffsetSweptPlaneNormal(rec, rec->gen_curve, q))
        return status;
    // The angle of the normalised sweep parameter w is start_angle + w (end_angle -
    // start_angle), so that a sweep stored backwards is drawn where the surface lies.
    const double sweep = rec->end_angle - rec->start_angle;
    double p[3], c[3];
    Turn turn;

    if (direction == 1) {
        const double theta = rec->start_angle + value * sweep;
        std::vector<double> list, walk;
        if (int status = gdx__OffsetGenCurveParms(rec->gen_curve, q, d, true, &list))
            return status;
        if (int status = gdx__IsoListWalk(list, start, end, &walk))
            return status;
        if (int status = gdx__IsoMakeRoom(static_cast<int>(walk.size())))
            return status;
        for (double t : walk) {
            if (int status = gdx__OffsetCurvePoint(GDX_NORMALISED, rec->gen_curve, q, d, t, c))
                return status;
            turn.Set(rec, axis, c);
            turn.At(theta, p);
            if (int status = gdx__IsoPutUnitPoint(p, t, value))
                return status;
        }
        return 0;
    }

    if (int status = gdx__OffsetCurvePoint(GDX_NORMALISED, rec->gen_curve, q, d, value, c))
        return status;
    turn.Set(rec, axis, c);
    const double A = std::fabs(sweep * (end - start));
    int n = ws->settings->num_v_points;
    if (ws->method == GDX_TOLERANCE) {
        // sqrt(0.293 r / tolerance) points per quarter turn.
        const double r = mth_Length(3, turn.R);
        const double count = std::sqrt(0.293 * r / ws->tolerance) * A * 2.0 / MTH_PI + 1.0;
        if (!(count <= GDX_APPROX_MAX_CURVE_POINTS))
            return mpm_IssueMessage(0, GDX_TOOMANYPNTS, MPM_ERROR);
        n = static_cast<int>(count);
        if (n < 4)
            n = 4;
    } else if (ws->method == GDX_NUM_OF_POINTS_PER_SEG) {
        // By the whole sweep, whatever part of it is drawn.
        const double whole = std::fabs(sweep), angle_tol = gdx__Tol(&gdx_TolRecord::ANGLE_TOL);
        const int pps = ws->settings->v_pnts_per_seg;
        if (whole < angle_tol + MTH_PI / 2)
            n = pps;
        else if (whole < angle_tol + MTH_PI)
            n = 2 * pps - 1;
        else if (whole < angle_tol + 3 * MTH_PI / 2)
            n = 3 * pps - 2;
        else
            n = 4 * pps - 3;
    }
    if (n < 2)
        n = 2;
    if (int status = gdx__IsoMakeRoom(n))
        return status;
    for (int j = 0; j < n; ++j) {
        const double w = gdx__IsoStep(start, end, j, n);
        turn.At(rec->start_angle + w * sweep, p);
        if (int status = gdx__IsoPutUnitPoint(p, value, w))
            return status;
    }
    return 0;
}
