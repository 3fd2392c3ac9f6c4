// gdx__PushApproxWorkspace - opens a nested workspace that inherits the current one's
// method, tolerance, point count, point type and edge-curve preference.
#include "gdx_approx_private.h"

int gdx__PushApproxWorkspace()
{
    const gdx_ApproxWorkspace *cur = gdx_ApproxWorkspaceStack;
    if (!cur)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    const int method = cur->method;
    const double tolerance = cur->tolerance;
    int count = 0;
    if (method == GDX_NUM_OF_POINTS_PER_SEG)
        count = cur->settings->u_pnts_per_seg;
    else if (method == GDX_NUM_OF_POINTS || method == GDX_NUM_OF_POINTS_OR_LINEAR)
        count = cur->settings->num_u_points;
    const int point_type = cur->point_type;
    const int edge_curve_flag = cur->settings->edge_curve_flag;

    eam_Desc desc{};
    gdx__ApproxListSpec(0, &desc);
    if (const int status = gdx_NewApproxWorkspace(GDX_APPROX_NESTED, -1, -1, 0, &desc))
        return status;
    // The setters' statuses are not checked: the new workspace keeps its default for a
    // value it refuses.
    gdx_SetApproxMethod(method);
    if (method == GDX_TOLERANCE || method == GDX_NUM_OF_POINTS_PER_SEG)
        gdx_SetApproxTolerance(tolerance);
    if (method == GDX_NUM_OF_POINTS_PER_SEG)
        gdx_SetApproxPntsPerSeg(count);
    else if (method == GDX_NUM_OF_POINTS || method == GDX_NUM_OF_POINTS_OR_LINEAR)
        gdx_SetApproxNumPnts(count);
    gdx_SetApproxPointType(point_type);
    gdx_ApproxWorkspaceStack->settings->edge_curve_flag = edge_curve_flag;
    return 0;
}
