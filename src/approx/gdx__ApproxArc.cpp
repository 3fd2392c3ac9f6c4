// gdx__ApproxArc - the points of a circular arc at even angular steps, their count from
// the method: the chord tolerance, points per quarter turn, or a fixed number.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "gdx_approx_private.h"
#include "gdx_private.h"
#include "mth.h"

namespace {

// The count of the per-segment method: p points per quarter turn begun, shared ends
// counted once.
int QuarterCount(double span, int p)
{
    const double pi = std::numbers::pi;
    const double angle_tol = gdx__Tol(&gdx_TolRecord::ANGLE_TOL);
    int n;
    // The angle tolerance widens each bound, so a quarter turn that rounding leaves just above pi
    // / 2 still counts as one quarter. With p = 5 the four brackets give 5, 9, 13 and 17 points.
    if (span < pi / 2 + angle_tol)
        n = p;
    else if (span < pi + angle_tol)
        n = 2 * p - 1;
    else if (span < 3 * pi / 2 + angle_tol)
        n = 3 * p - 2;
    else
        n = 4 * p - 3;
    if (std::fabs(span - 2 * pi) <= angle_tol)
        n = std::max(n, 4);
    return n;
}

} // namespace

// Appends the arc's points to the current workspace and leaves the chain open;
// gdx__ApproxCurveEntity closes it, and gdx__ApproxCompCurve may join further members to it. The
// method only decides count and step, after which a single loop writes the points.
int gdx__ApproxArc(int /*flags*/, const gdx_arc *rec)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    const double a0 = rec->start_angle, a1 = rec->end_angle;
    const double span = a1 - a0;
    // The difference of the angles also turns non-finite when either angle is, so this one test
    // covers both before they reach the counts.
    if (!std::isfinite(span) || !std::isfinite(rec->radius))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double pi = std::numbers::pi;
    int count = 0;
    double step = 0.0;
    switch (ws->method) {
    case GDX_TOLERANCE:
        if (int status = gdx__ArcNumPoints(a0, a1, rec->radius, &step, &count))
            return status;
        break;
    case GDX_NUM_OF_POINTS_PER_SEG:
        count = QuarterCount(span, std::max(ws->settings->u_pnts_per_seg, 2));
        // A positive tolerance can only lower the count here. A full turn with 5 points per
        // quarter gives 17; if the tolerance needs just 12, then 12 are written.
        if (ws->tolerance > gdx__Tol(&gdx_TolRecord::ZERO_TOL)) {
            int by_tol = 0;
            double tol_step = 0.0;
            if (int status = gdx__ArcNumPoints(a0, a1, rec->radius, &tol_step, &by_tol))
                return status;
            count = std::min(count, by_tol);
        }
        // The step is worked out again from the final count, because tol_step belongs to the
        // tolerance's own count.
        step = span / (count - 1);
        break;
    default:
        count = std::max(ws->settings->num_u_points, 2);
        // On a full turn the last point falls on the first, so 3 points would give a single chord
        // run there and back. A setting of 3 becomes 4, which makes a triangle.
        if (std::fabs(span - 2 * pi) <= gdx__Tol(&gdx_TolRecord::ANGLE_TOL))
            count = std::max(count, 4);
        step = span / (count - 1);
        break;
    }

    if (int status = gdx__ApproxEnsureCapacity(0, count))
        return status;
    const int first = ws->num_points;
    for (int k = 0; k < count; ++k) {
        // Both ends take the record's angles exactly, since a0 + k * step could miss a1 by
        // rounding and leave a small gap at a joint.
        const double angle = k == 0 ? a0 : k == count - 1 ? a1 : a0 + k * step;
        double s, c;
        mth_SinCos(angle, &s, &c);
        const double p[3] = {rec->center[0] + rec->radius * c, rec->center[1] + rec->radius * s, rec->z_depth};
        if (int status = gdx__ApproxPutCurvePoint(p, angle, a0, a1))
            return status;
    }
    // Only the points added by this call are placed; those before first belong to earlier curves.
    // The number comes from num_points, not from count, so it matches what was really stored.
    if (rec->matrix != nullptr)
        return gdx__TransformPoints(0, ws->num_points - first, rec->matrix, ws->points + first, ws->points + first);
    return 0;
}
