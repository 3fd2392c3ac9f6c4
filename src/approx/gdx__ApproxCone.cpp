// gdx__ApproxCone - the iso-line net of a bounded cone.
#include <algorithm>
#include <numbers>

#include "gdx_approx_private.h"
#include "gdx_private.h"
#include "mth.h"

namespace {
// Gives the cone evaluator the untyped signature that gdx__ApproxAnalyticNet calls back through,
// so rec must point to a gdx_cone.
int Point(const void *rec, double u, double v, double point[3])
{
    return gdx__ConeSurfPoint(0, static_cast<const gdx_cone *>(rec), u, v, point);
}
} // namespace

int gdx__ApproxCone(int, const gdx_cone *rec)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (rec->top_parm < 0.0)
        return mpm_IssueMessage(0, GDX_UNBOUNDEDCONE, MPM_ERROR);
    // The mesh routine reads the workspace without testing it, so this branch has to come after
    // the test above.
    if (ws->settings->mesh_flag)
        return gdx__ApproxConeMesh(0, rec);
    constexpr double two_pi = 2.0 * std::numbers::pi;
    // Lines of constant u are rulings; lines of constant v circles, the widest at one of
    // the two ends.
    const int nu = ws->method == GDX_NUM_OF_POINTS ? ws->settings->num_u_points : 2;
    int nv = 0;
    if (ws->method == GDX_TOLERANCE) {
        double axis[3];
        mth_Normalize(3, rec->axis_vec, axis);
        double radius = 0.0;
        // The radius is measured as the distance from the axis at both ends, and the larger one
        // sets the count. With end radii 2 and 5 the circles are divided for 5, which is also fine
        // enough for the smaller end.
        for (double v : {0.0, rec->top_parm}) {
            double p[3], foot[3], dist = 0.0;
            if (int status = Point(rec, 0.0, v, p))
                return status;
            mth_FootOnLine(rec->center, axis, p, &dist, foot);
            radius = std::max(radius, dist);
        }
        if (int status = gdx__ApproxArcCount(radius, two_pi, &nv))
            return status;
    } else {
        nv = gdx__ApproxRoundCount(ws);
    }
    const double range[4] = {0.0, two_pi, 0.0, rec->top_parm};
    // The floors keep both ends of each ruling and at least four points on a circle, even when the
    // settings hold 0 or 1.
    return gdx__ApproxAnalyticNet(rec, Point, range, std::max(nu, 2), std::max(nv, 4), true);
}
