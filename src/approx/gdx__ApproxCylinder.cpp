// gdx__ApproxCylinder - the iso-line net of a bounded cylinder.
#include <algorithm>
#include <numbers>

#include "gdx_approx_private.h"
#include "gdx_private.h"

namespace {
// Adapter with the untyped signature that gdx__ApproxAnalyticNet calls; rec must be a
// gdx_cylinder.
int Point(const void *rec, double u, double v, double point[3])
{
    return gdx__CylinderSurfPoint(0, static_cast<const gdx_cylinder *>(rec), u, v, point);
}
} // namespace

int gdx__ApproxCylinder(int, const gdx_cylinder *rec)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (rec->top_parm < 0.0)
        return mpm_IssueMessage(0, GDX_UNBOUNDEDCYLINDER, MPM_ERROR);
    // Taken only after the workspace test, on which the mesh routine relies.
    if (ws->settings->mesh_flag)
        return gdx__ApproxCylinderMesh(0, rec);
    constexpr double two_pi = 2.0 * std::numbers::pi;
    // Lines of constant u are rulings; lines of constant v circles.
    const int nu = ws->method == GDX_NUM_OF_POINTS ? ws->settings->num_u_points : 2;
    int nv = 0;
    // All circles of a cylinder share one radius, so the record's value gives the count directly,
    // without the measuring that gdx__ApproxCone does at both ends.
    if (ws->method == GDX_TOLERANCE) {
        if (int status = gdx__ApproxArcCount(rec->radius, two_pi, &nv))
            return status;
    } else {
        nv = gdx__ApproxRoundCount(ws);
    }
    const double range[4] = {0.0, two_pi, 0.0, rec->top_parm};
    // A setting below 2 would lose an end of the ruling, hence the floor; circles get at least
    // four points.
    return gdx__ApproxAnalyticNet(rec, Point, range, std::max(nu, 2), std::max(nv, 4), true);
}
