// gdx__ApproxCBSMesh - the trimmed-domain mesh of one curve-bounded surface piece in the current workspace.
#include "gdx_approx_private.h"
#include "gdx_facet_private.h"

// Turns the surface's boundary into parameter loops, then meshes those into the workspace; the
// deviation reported is that of the loops and stays 0 on failure.
int gdx__ApproxCBSMesh(int /*flags*/, const gdx_curve_bounded_surf *cbs, double *deviation)
{
    *deviation = 0.0;
    if (!gdx_ApproxWorkspaceStack)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    gdx__FacetLoops loops;
    if (const int status = gdx__FacetApproxParmLoops(0, cbs, &loops.nloops, &loops.counts, &loops.uv, &loops.model,
                                                     &loops.total, &loops.outer, &loops.u_seam, &loops.v_seam,
                                                     loops.min, loops.max, loops.extent, &loops.deviation))
        return status;
    // Meshing may reorder, reverse or refine the loops in place, freeing and replacing their
    // arrays.
    if (const int status = gdx__FacetMeshLoops(cbs->surf, loops))
        return status;
    *deviation = loops.deviation;
    return 0;
}
