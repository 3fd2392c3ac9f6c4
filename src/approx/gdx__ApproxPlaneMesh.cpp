// gdx__ApproxPlaneMesh - the mesh of a bounded plane: one closed chain around its
// parameter rectangle and a single pair that the driver turns into one polygon.
#include <cmath>

#include "gdx_approx_private.h"

int gdx__ApproxPlaneMesh(int flags, const gdx_plane *rec)
{
    (void)flags;
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws || !ws->settings)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (!rec)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (rec->u_parm < 0 || rec->v_parm < 0)
        return mpm_IssueMessage(0, GDX_UNBOUNDEDPLANE, MPM_ERROR);
    int n = ws->method == GDX_NUM_OF_POINTS ? ws->settings->num_u_points : 2;
    if (n < 2)
        n = 2;
    const double *a = rec->axis_vec;
    const double *x = rec->ref_vec;
    double d[3] = {a[1] * x[2] - a[2] * x[1], a[2] * x[0] - a[0] * x[2], a[0] * x[1] - a[1] * x[0]};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(len > 0))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    for (double &c : d)
        c /= len;

    // One row of the boundary points; its single pair is reserved with it.
    const int total = 4 * n - 3;
    if (int status = gdx__ApproxMeshReserve(1, total))
        return status;
    if (int status = gdx__ApproxEnsurePairs(1))
        return status;
    const double h = 1.0 / (n - 1);
    const int first = ws->num_points;
    ws->chain_start = first;
    auto put = [&](double s, double t) {
        double *p = ws->points[ws->num_points];
        for (int k = 0; k < 3; ++k)
            p[k] = rec->center[k] + s * rec->u_parm * x[k] + t * rec->v_parm * d[k];
        ++ws->num_points;
        return gdx__ApproxStoreSurfParm(s, t, 0.0, 0.0, 1.0, 1.0);
    };
    // The sides t = 0, s = 1, t = 1 and s = 0 in turn; the last point is the first.
    auto along = [&](int k) { return k == n - 1 ? 1.0 : k * h; };
    for (int k = 0; k < n; ++k)
        if (int status = put(along(k), 0.0))
            return status;
    for (int k = 1; k < n; ++k)
        if (int status = put(1.0, along(k)))
            return status;
    for (int k = 1; k < n; ++k)
        if (int status = put(1.0 - along(k), 1.0))
            return status;
    for (int k = 1; k < n; ++k)
        if (int status = put(0.0, 1.0 - along(k)))
            return status;
    if (int status = gdx__ApproxEndChain())
        return status;
    if (int status = gdx__ApproxAddPair(first, ws->num_points - 1))
        return status;
    return gdx__ApproxEndStrip();
}
