// gdx__ApproxMeshCircleCount - the number of grid values along a circular direction of
// a closed-form mesh, by the workspace's method.
#include <cmath>

#include "gdx_approx_private.h"
#include "gdx_private.h"

int gdx__ApproxMeshCircleCount(int direction, double span, double radius, int minimum, int *count)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws || !ws->settings)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    const gdx_ApproxSettings *set = ws->settings;
    int c = 0;
    switch (ws->method) {
    case GDX_NUM_OF_POINTS_PER_SEG:
        c = direction == 0 ? set->u_pnts_per_seg : set->v_pnts_per_seg;
        break;
    case GDX_TOLERANCE: {
        const double tol = ws->tolerance;
        double f = 0.0;
        if (tol >= radius) {
            f = span / M_PI;
        } else {
            // The angle of one chord whose sagitta is the tolerance.
            const double a = 2.0 * std::acos((radius - tol) / radius);
            if (!(a > GDX_MIN_APPROX_TOLERANCE))
                return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
            f = span / a;
        }
        const double n = std::ceil(f) + 1.0;
        c = n < static_cast<double>(GDX_APPROX_MAX_COUNT) ? static_cast<int>(n) : GDX_APPROX_MAX_COUNT;
        if (c < 4)
            c = span >= 2.0 * M_PI - gdx_Tolerances->ZERO_TOL ? 4 : 3;
        break;
    }
    default:
        c = direction == 0 ? set->num_u_points : set->num_v_points;
        break;
    }
    *count = c < minimum ? minimum : c;
    return 0;
}
