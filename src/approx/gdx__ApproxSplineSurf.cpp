// gdx__ApproxSplineSurf - the iso-line net of a spline surface.
#include "gdx_approx_private.h"
#include "gdx_private.h"

// Passes the surface to gdx__ApproxSplineSurfMesh when mesh_flag is set; otherwise draws
// full-length iso lines, first those of fixed u, then those of fixed v. Each line is closed as a
// chain of its own, and chain_start then moves past it for the next.
int gdx__ApproxSplineSurf(int flags, const gdx_spline_surf *rec)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (ws->settings->mesh_flag)
        return gdx__ApproxSplineSurfMesh(flags, rec);
    gdx__ChainStartGuard guard(ws, true);
    for (int direction = 0; direction < 2; ++direction) {
        const int lines = direction == 0 ? ws->u_mesh_curves : ws->v_mesh_curves;
        const double step = 1.0 / (lines - 1);
        double t = 0.0;
        for (int i = 0; i < lines; ++i, t += step) {
            // t is a running sum of steps, which rounding can carry slightly above 1; the clamp
            // keeps the last line inside the range.
            if (int status = gdx__ApproxSplineSurfIso(GDX_NORMALISED, rec, direction, t > 1.0 ? 1.0 : t, 0.0, 1.0))
                return status;
            if (int status = gdx__ApproxEndChain())
                return status;
            ws->chain_start = ws->num_points;
        }
    }
    return 0;
}
