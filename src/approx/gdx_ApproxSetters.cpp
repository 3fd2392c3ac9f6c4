// gdx_ApproxSetters - the setters of the current approximation workspace: method,
// tolerance, point counts, mesh, warnings, point type and the auxiliary flag.
#include <cmath>

#include "gdx_approx_private.h"

namespace {
// The current workspace, or null after issuing NOAPPROXDATA into *status.
gdx_ApproxWorkspace *current_approx(int *status)
{
    // Only the top of the stack is used, so a setter never touches the workspaces nested below it.
    if (gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack) {
        *status = 0;
        return ws;
    }
    *status = mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    return nullptr;
}
} // namespace

int gdx_SetApproxMethod(int method)
{
    int status = 0;
    gdx_ApproxWorkspace *ws = current_approx(&status);
    if (!ws)
        return status;
    // The method codes are treated as one unbroken range, with these two as its inclusive ends.
    if (method < GDX_NUM_OF_POINTS || method > GDX_NUM_OF_POINTS_PER_SEG)
        return mpm_IssueMessage(0, GDX_INVALIDAPPROXMETHOD, MPM_ERROR);
    // Switching to the tolerance method needs a usable stored tolerance. After a
    // points-per-segment run with tolerance 0.0, for example, the switch is refused until a larger
    // tolerance is set. The negated comparison also refuses a NaN.
    if (method == GDX_TOLERANCE && !(ws->tolerance > GDX_MIN_APPROX_TOLERANCE))
        return mpm_IssueMessage(0, GDX_INVALIDTOLERANCE, MPM_ERROR);
    ws->method = method;
    return 0;
}

// The lower limit depends on the method already stored, so set the method first: 0.0 passes under
// points-per-segment and is refused under the others.
int gdx_SetApproxTolerance(double tol)
{
    int status = 0;
    gdx_ApproxWorkspace *ws = current_approx(&status);
    if (!ws)
        return status;
    // Only the points-per-segment method does without a tolerance; a negative or
    // non-finite one is never a chord tolerance.
    const bool usable = tol > GDX_MIN_APPROX_TOLERANCE || (ws->method == GDX_NUM_OF_POINTS_PER_SEG && tol >= 0.0);
    // The finite test is needed for infinity, which passes the comparison above; a NaN fails both.
    if (!usable || !std::isfinite(tol))
        return mpm_IssueMessage(0, GDX_INVALIDTOLERANCE, MPM_ERROR);
    ws->tolerance = tol;
    // The square is stored beside the tolerance and must change with it: 0.01 gives 0.0001.
    ws->tolerance_sq = tol * tol;
    return 0;
}

int gdx_SetApproxNumPnts(int n)
{
    int status = 0;
    gdx_ApproxWorkspace *ws = current_approx(&status);
    if (!ws)
        return status;
    // Two points, the ends of a single chord, are the least that is accepted.
    if (n <= 1)
        return mpm_IssueMessage(0, GDX_INVALIDNUMPTS, MPM_ERROR);
    ws->settings->num_v_points = n;
    ws->settings->num_u_points = n;
    return 0;
}

int gdx_SetApproxPntsPerSeg(int n)
{
    int status = 0;
    gdx_ApproxWorkspace *ws = current_approx(&status);
    if (!ws)
        return status;
    if (n <= 1)
        return mpm_IssueMessage(0, GDX_INVALIDNUMPTS, MPM_ERROR);
    ws->settings->v_pnts_per_seg = n;
    ws->settings->u_pnts_per_seg = n;
    return 0;
}

// Both counts are checked before either is stored, so a refused call leaves the old mesh in place.
int gdx_SetApproxMesh(int u, int v)
{
    int status = 0;
    gdx_ApproxWorkspace *ws = current_approx(&status);
    if (!ws)
        return status;
    if (u <= 1 || v <= 1)
        return mpm_IssueMessage(0, GDX_INVALIDAPPXMESH, MPM_ERROR);
    // The workspace's own counts are the driver's to set.
    ws->settings->u_mesh_curves = u;
    ws->settings->v_mesh_curves = v;
    return 0;
}

int gdx_SetApproxMeshFlag(int flag)
{
    int status = 0;
    gdx_ApproxWorkspace *ws = current_approx(&status);
    if (!ws)
        return status;
    ws->settings->mesh_flag = flag;
    return 0;
}

int gdx_SetApproxWarnings(int flag)
{
    int status = 0;
    gdx_ApproxWorkspace *ws = current_approx(&status);
    if (!ws)
        return status;
    ws->settings->warnings = flag;
    return 0;
}

int gdx_SetApproxPointType(int type)
{
    int status = 0;
    gdx_ApproxWorkspace *ws = current_approx(&status);
    if (!ws)
        return status;
    // Going back to points only keeps a parameter array that was already allocated.
    if (type == GDX_POINTS_ONLY) {
        ws->point_type = GDX_POINTS_ONLY;
        return 0;
    }
    if (type != GDX_POINTS_AND_PARMS)
        return mpm_IssueMessage(0, GDX_INVALIDPNTTYPE, MPM_ERROR);
    // The array must exist before the type changes. If the allocation fails, the workspace keeps
    // its old point type and does not promise parameters that have no storage.
    if (const int alloc = gdx__AllocApproxUV())
        return alloc;
    ws->point_type = GDX_POINTS_AND_PARMS;
    return 0;
}

int gdx_SetApproxAuxFlag(int value)
{
    int status = 0;
    gdx_ApproxWorkspace *ws = current_approx(&status);
    if (!ws)
        return status;
    ws->aux_flag = value;
    return 0;
}
