// gdx__ApproxStoreCurveParm - stores the normalised curve parameter of the last point of
// the current workspace.
#include "gdx_approx_private.h"

int gdx__ApproxStoreCurveParm(double t, double t0, double t1)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (ws->point_type != GDX_POINTS_AND_PARMS || ws->num_points < 1)
        return 0;
    if (!ws->parms)
        if (const int status = gdx__AllocApproxUV())
            return status;
    double s = 0.0;
    if (t1 - t0 > 0.0) {
        s = (t - t0) / (t1 - t0);
        if (s < 0.0)
            s = 0.0;
        else if (s > 1.0)
            s = 1.0;
    }
    ws->parms[ws->num_points - 1][0] = s;
    return 0;
}
