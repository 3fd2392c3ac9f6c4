// gdx__ApproxTorus - the iso-line net of a torus.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "gdx_approx_private.h"
#include "gdx_private.h"

namespace {
int Point(const void *rec, double u, double v, double point[3])
{
    return gdx__TorusSurfPoint(0, static_cast<const gdx_torus *>(rec), u, v, point);
}
} // namespace

int gdx__ApproxTorus(int, const gdx_torus *rec)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (ws->settings->mesh_flag)
        return gdx__ApproxTorusMesh(0, rec);
    constexpr double two_pi = 2.0 * std::numbers::pi;
    int nu = 0, nv = 0;
    if (ws->method == GDX_TOLERANCE) {
        // Lines of constant u run around the axis, on circles of radius up to major +
        // minor; lines of constant v run around the tube.
        const double R = std::fabs(rec->maj_radius), r = std::fabs(rec->min_radius);
        if (int status = gdx__ApproxArcCount(R + r, two_pi, &nu))
            return status;
        if (int status = gdx__ApproxArcCount(std::max(R, r), two_pi, &nv))
            return status;
    } else {
        nu = nv = gdx__ApproxRoundCount(ws);
    }
    const double range[4] = {0.0, two_pi, 0.0, two_pi};
    return gdx__ApproxAnalyticNet(rec, Point, range, std::max(nu, 4), std::max(nv, 4), true);
}
