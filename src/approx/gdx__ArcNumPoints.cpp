// gdx__ArcNumPoints - the point count and angular step of a circular arc whose chords
// keep within the current workspace's chord tolerance.
#include <cmath>
#include <numbers>

#include "gdx_approx_private.h"
#include "gdx_private.h"

int gdx__ArcNumPoints(double start, double end, double radius, double *step, int *count)
{
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    const double pi = std::numbers::pi;
    const double span = end - start;
    const double tol = ws->tolerance;
    double f;
    if (tol >= radius) {
        f = span / pi;
    } else {
        // The angle of one chord whose sagitta is the tolerance.
        const double a = 2.0 * std::acos((radius - tol) / radius);
        if (!(a > GDX_NORM_LOW))
            return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
        f = span / a;
    }
    // A count that no workspace could hold (or no number at all) is refused before it is
    // turned into an int.
    if (!(std::fabs(f) < GDX_APPROX_MAX_CURVE_POINTS))
        return mpm_IssueMessage(0, GDX_TOOMANYPNTS, MPM_ERROR);
    int n = static_cast<int>(std::ceil(f)) + 1;
    if (n < 4)
        n = span >= 2.0 * pi - gdx__Tol(&gdx_TolRecord::ZERO_TOL) ? 4 : 3;
    *count = n;
    *step = span / (n - 1);
    return 0;
}
