// gdx__ApproxMeshCircleCount - the number of grid values along a circular direction of
// a closed-form mesh, by the workspace's method.
#include "gdx_approx_private.h"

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
        double step = 0.0;
        if (int status = gdx__ArcNumPoints(0.0, span, radius, &step, &c))
            return status;
        break;
    }
    default:
        c = direction == 0 ? set->num_u_points : set->num_v_points;
        break;
    }
    *count = c < minimum ? minimum : c;
    return 0;
}
