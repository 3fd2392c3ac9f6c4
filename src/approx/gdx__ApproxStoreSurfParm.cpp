// gdx__ApproxStoreSurfParm - stores the normalised surface parameters of the last point of
// the current workspace.
#include "gdx_approx_private.h"

namespace {
// s normalised to start..end: at most 2.220446e-16 gives exactly 0, from
// 0.9999999999999998 up to one rounding step above 1 exactly 1. Values beyond 1 are kept:
// the facetting stores values across the seam of a closed surface in (1, 2].
double normalised(double s, double start, double end)
{
    if (!(end - start > 0.0))
        return 0.0;
    const double r = (s - start) / (end - start);
    if (r <= 2.220446e-16)
        return 0.0;
    if (r >= 0.9999999999999998 && r <= 1.0000000000000002)
        return 1.0;
    return r;
}
} // namespace

int gdx__ApproxStoreSurfParm(double u, double v, double u_start, double v_start, double u_end, double v_end)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (ws->point_type != GDX_POINTS_AND_PARMS || ws->num_points < 1)
        return 0;
    if (!ws->parms)
        if (const int status = gdx__AllocApproxUV())
            return status;
    ws->parms[ws->num_points - 1][0] = normalised(u, u_start, u_end);
    ws->parms[ws->num_points - 1][1] = normalised(v, v_start, v_end);
    return 0;
}
