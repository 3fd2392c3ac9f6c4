// gdx__ApproxOffsetArc - the linear approximation of the offset of a circular arc: the
// concentric arc of the offset radius over the arc's angles clipped to a range.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "gdx_approx_private.h"
#include "gdx_private.h"
#include "mth.h"

int gdx__ApproxOffsetArc(int /*flags*/, const gdx_arc *rec, const double normal[3], double distance, double t0,
                         double t1)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (!std::isfinite(rec->radius) || !std::isfinite(rec->start_angle) || !std::isfinite(rec->end_angle))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // The side: towards the centre when the normal points along the arc's own z axis.
    const double *m = rec->matrix != nullptr ? rec->matrix->m : nullptr;
    const double side = m != nullptr ? normal[0] * m[2] + normal[1] * m[6] + normal[2] * m[10] : normal[2];
    // A signed radius: an offset past the centre puts each point on the far side of it,
    // at the offset distance from its base point, on a circle of radius |r|.
    const double r = side <= 0.0 ? rec->radius + distance : rec->radius - distance;
    const double a0 = std::max(rec->start_angle, t0), a1 = std::min(rec->end_angle, t1);
    if (!(a0 <= a1))
        return mpm_IssueMessage(0, GDX_PARMOUTOFRANGE, MPM_ERROR);
    const double span = a1 - a0;
    const double pi = std::numbers::pi;
    const double angle_tol = gdx__Tol(&gdx_TolRecord::ANGLE_TOL);

    int count = 1;
    if (span > 0.0) {
        double step = 0.0;
        switch (ws->method) {
        case GDX_TOLERANCE:
            if (int status = gdx__ArcNumPoints(a0, a1, std::fabs(r), &step, &count))
                return status;
            break;
        case GDX_NUM_OF_POINTS_PER_SEG:
            count = std::max(ws->settings->u_pnts_per_seg, 2);
            if (ws->tolerance > gdx__Tol(&gdx_TolRecord::ZERO_TOL)) {
                int by_tol = 0;
                if (int status = gdx__ArcNumPoints(a0, a1, std::fabs(r), &step, &by_tol))
                    return status;
                count = std::min(count, by_tol);
            }
            break;
        default:
            count = std::max(ws->settings->num_u_points, 2);
            break;
        }
        if (std::fabs(span - 2 * pi) <= angle_tol)
            count = std::max(count, 4);
    }
    const double step = count > 1 ? span / (count - 1) : 0.0;
    if (int status = gdx__ApproxEnsureCapacity(0, count))
        return status;
    const int first = ws->num_points;
    for (int k = 0; k < count; ++k) {
        const double angle = k == 0 ? a0 : k == count - 1 ? a1 : a0 + k * step;
        double s, c;
        mth_SinCos(angle, &s, &c);
        const double p[3] = {rec->center[0] + r * c, rec->center[1] + r * s, rec->z_depth};
        if (int status = gdx__ApproxPutCurvePoint(p, angle, a0, a1))
            return status;
    }
    if (rec->matrix != nullptr)
        return gdx__TransformPoints(0, ws->num_points - first, rec->matrix, ws->points + first, ws->points + first);
    return 0;
}
