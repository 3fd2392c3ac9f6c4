// gdx__ApproxExtSurfMesh - the mesh of an extruded surface: one row along the extrusion
// at each parameter of the generating curve's approximation.
#include "gdx_approx_private.h"
#include "gdx_private.h"

namespace {
// Meshes an extruded surface in two passes. A nested workspace first takes the approximation of
// the generating curve, and its u values are copied out before NestedGuard frees that workspace on
// leaving the block, on success or error. The second pass then draws one line along the extrusion
// at each u into the caller's workspace, and ending a row also joins it to the row before.
struct NestedGuard {
    bool open = false;
    ~NestedGuard()
    {
        if (open)
            gdx_FreeApproxWorkspace();
    }
};
} // namespace

int gdx__ApproxExtSurfMesh(int flags, const gdx_ext_surf *rec)
{
    (void)flags;
    // Taken before the nested push, so ws still means the caller's workspace in the second pass.
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws || !ws->settings)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (!rec)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // The lines along the extrusion need a length.
    int unbounded = 0;
    if (int status = gdx__UnboundedSurfCode(rec, &unbounded))
        return status;
    if (unbounded)
        return mpm_IssueMessage(0, unbounded, MPM_ERROR);

    // The generating curve's parameters, from its approximation at v = 0.
    gdx__Scratch<double> u;
    int n = 0;
    {
        NestedGuard nested;
        if (int status = gdx__PushApproxWorkspace())
            return status;
        // Set only once the push has succeeded, so a failed push does not free the caller's
        // workspace.
        nested.open = true;
        gdx_ApproxWorkspace *nw = gdx_ApproxWorkspaceStack;
        gdx_SetApproxAuxFlag(0);
        if (int status = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
            return status;
        if (int status = gdx__ApproxExtSurfIsoCurve(0, rec, 1, 0.0, 0.0, 1.0))
            return status;
        n = nw->num_points;
        if (int status = u.Alloc(static_cast<std::size_t>(n > 0 ? n : 1)))
            return status;
        for (int i = 0; i < n; ++i)
            u[static_cast<std::size_t>(i)] = nw->parms[i][0];
    }

    // b is only the expected row length for the reservation; the real length is measured after
    // each line is drawn.
    int b = 2;
    if (ws->method == GDX_NUM_OF_POINTS)
        b = ws->settings->num_u_points;
    else if (ws->method == GDX_NUM_OF_POINTS_PER_SEG && ws->tolerance == 0.0)
        b = ws->settings->v_pnts_per_seg;
    if (b < 2)
        b = 2;
    if (int status = gdx__ApproxMeshReserve(n, b))
        return status;
    int prev = -1, prev_count = 0;
    for (int i = 0; i < n; ++i) {
        const int start = ws->num_points;
        ws->chain_start = start;
        if (int status = gdx__ApproxExtSurfIsoCurve(0, rec, 0, u[static_cast<std::size_t>(i)], 0.0, 1.0))
            return status;
        const int count = ws->num_points - start;
        if (int status = gdx__ApproxMeshEndRow(prev, prev_count, start))
            return status;
        // The row's own length is kept because rows may differ: after a row of 3 points, a row of
        // 2 gives 2 pairs.
        prev = start;
        prev_count = count;
    }
    return 0;
}
