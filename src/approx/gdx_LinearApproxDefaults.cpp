// gdx_LinearApproxDefaults - the default parameters of a linear approximation request.
#include "gdx_approx.h"

// Fills a request with the values used when a caller passes no parameters: the tolerance method,
// no mesh flag, no parameter data and warnings on. A null target is refused.
int gdx_LinearApproxDefaults(int /*flags*/, gdx_LinearApproxParms *out)
{
    if (!out)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    out->method = GDX_TOLERANCE;
    out->tolerance = GDX_APPROX_TOLERANCE;
    out->pnts_per_seg = GDX_APPROX_PNTS_PER_SEG;
    out->num_pnts = GDX_APPROX_NUM_POINTS;
    out->mesh_flag = 0;
    out->u_mesh_curves = GDX_APPROX_MESH_CURVES;
    out->v_mesh_curves = GDX_APPROX_MESH_CURVES;
    out->uv_data = 0;
    out->warnings = 1;
    return 0;
}
