// gdx__ApproxNurbSurf - the iso-line net of a NURB surface: sampled lines or extracted
// iso curves, by the approximation method and the degrees.
#include "gdx_approx_private.h"
#include "gdx_private.h"

namespace {
// The lines of one direction sampled at n points each (direction 0: lines of constant
// u running along v).
int SampledLines(const gdx_nurb_surf *rec, gdx_ApproxWorkspace *ws, int direction, int lines)
{
    // The same setting gives the points per line in both directions, even for lines that run along
    // v.
    const int n = ws->settings->num_u_points;
    // Room for all the lines is made here because the loops below write into points without
    // growing it.
    if (int status = gdx__ApproxReserveNet(lines, n, 0, 0))
        return status;
    const double *ub = rec->u_bounds, *vb = rec->v_bounds;
    const double *fixed = direction == 0 ? ub : vb;
    const double *running = direction == 0 ? vb : ub;
    const double fstep = (fixed[1] - fixed[0]) / (lines - 1);
    const double rstep = (running[1] - running[0]) / (n - 1);
    double f = fixed[0];
    for (int i = 0; i < lines; ++i, f += fstep) {
        // Adding the step repeatedly can drift just past the upper bound, so the value is clamped
        // before the surface is evaluated.
        const double fc = f > fixed[1] ? fixed[1] : f;
        double r = running[0];
        for (int k = 0; k < n; ++k, r += rstep) {
            const double rc = r > running[1] ? running[1] : r;
            const double u = direction == 0 ? fc : rc, v = direction == 0 ? rc : fc;
            gdx__EvalNurbSurfPoint(0, rec, u, v, ws->points[ws->num_points]);
            ++ws->num_points;
            if (int status = gdx__ApproxStoreSurfParm(u, v, ub[0], vb[0], ub[1], vb[1]))
                return status;
        }
        if (int status = gdx__ApproxEndChain())
            return status;
        // The next line starts a chain of its own behind the points written so far.
        ws->chain_start = ws->num_points;
    }
    return 0;
}

// The lines of one direction, each the approximation of its iso curve.
int IsoLines(const gdx_nurb_surf *rec, gdx_ApproxWorkspace *ws, int direction, int lines)
{
    for (int i = 0; i < lines; ++i) {
        // Five lines give t = 0, 0.25, 0.5, 0.75 and 1, normalised over the fixed direction, which
        // is why GDX_NORMALISED is passed below.
        double t = static_cast<double>(i) / (lines - 1);
        if (t > 1.0)
            t = 1.0;
        // Nothing is reserved for these lines here: the curve approximation decides how many
        // points each one gets.
        if (int status = gdx__ApproxNurbSurfIso(GDX_NORMALISED, rec, direction, t, 0.0, 1.0))
            return status;
        if (int status = gdx__ApproxEndChain())
            return status;
        ws->chain_start = ws->num_points;
    }
    return 0;
}
} // namespace

int gdx__ApproxNurbSurf(int flags, const gdx_nurb_surf *rec)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (ws->settings->mesh_flag)
        return gdx__ApproxNurbSurfMesh(flags, rec);
    gdx__ChainStartGuard guard(ws, true);
    const int method = ws->method;
    // A line of constant u runs along v, so v_degree decides how it is drawn, and u_degree decides
    // for the other direction. Under GDX_NUM_OF_POINTS_OR_LINEAR with u_degree 1 and v_degree 3,
    // the lines along v are sampled while those along u go through their iso curves.
    const bool sample_u = method == GDX_NUM_OF_POINTS || (method == GDX_NUM_OF_POINTS_OR_LINEAR && rec->v_degree > 1);
    const bool sample_v = method == GDX_NUM_OF_POINTS || (method == GDX_NUM_OF_POINTS_OR_LINEAR && rec->u_degree > 1);
    // The lines of constant u come first, and those of constant v are appended behind them in the
    // same workspace; an error in the first set skips the second.
    if (int status = sample_u ? SampledLines(rec, ws, 0, ws->u_mesh_curves) : IsoLines(rec, ws, 0, ws->u_mesh_curves))
        return status;
    return sample_v ? SampledLines(rec, ws, 1, ws->v_mesh_curves) : IsoLines(rec, ws, 1, ws->v_mesh_curves);
}
