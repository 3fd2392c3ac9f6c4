// gdx__ApproxPutCurvePoint - writes one curve point straight into the current
// workspace's point array, past the point filter.
#include "gdx_approx_private.h"

int gdx__ApproxPutCurvePoint(const double point[3], double t, double t0, double t1)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (int status = gdx__ApproxEnsureCapacity(0, 1))
        return status;
    double *out = ws->points[ws->num_points];
    out[0] = point[0];
    out[1] = point[1];
    out[2] = point[2];
    ++ws->num_points;
    return gdx__ApproxStoreCurveParm(t, t0, t1);
}
