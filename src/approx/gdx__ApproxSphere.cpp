// gdx__ApproxSphere - the iso-line net of a sphere.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "gdx_approx_private.h"
#include "gdx_private.h"

namespace {
// Gives gdx__SphereSurfPoint the untyped record signature that gdx__ApproxAnalyticNet is passed.
int Point(const void *rec, double u, double v, double point[3])
{
    return gdx__SphereSurfPoint(0, static_cast<const gdx_sphere *>(rec), u, v, point);
}
} // namespace

int gdx__ApproxSphere(int, const gdx_sphere *rec)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    // The workspace was tested above, but settings is read without a test and must be set.
    if (ws->settings->mesh_flag)
        return gdx__ApproxSphereMesh(0, rec);
    constexpr double pi = std::numbers::pi;
    int nu = 0, nv = 0;
    if (ws->method == GDX_TOLERANCE) {
        // Lines of constant u are half meridians, lines of constant v parallels.
        if (int status = gdx__ApproxArcCount(rec->radius, pi, &nu))
            return status;
        if (int status = gdx__ApproxArcCount(rec->radius, 2.0 * pi, &nv))
            return status;
    } else {
        nu = nv = gdx__ApproxRoundCount(ws);
    }
    // Start and end of u, the longitude over the full turn, then of v, the latitude from pole to
    // pole.
    const double range[4] = {0.0, 2.0 * pi, -0.5 * pi, 0.5 * pi};
    // The half circle gets at least 2 and the full circle at least 4, so counts of 1 and 2 from a
    // coarse tolerance go on as 2 and 4.
    return gdx__ApproxAnalyticNet(rec, Point, range, std::max(nu, 2), std::max(nv, 4), true);
}
