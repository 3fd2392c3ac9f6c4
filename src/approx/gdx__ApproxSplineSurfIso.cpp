// gdx__ApproxSplineSurfIso - one iso line of a spline surface, walked patch by patch.
#include <cstring>

#include "gdx_approx_private.h"
#include "gdx_private.h"

// Draws the iso line at fixed parameter t from s0 to s1 by finding the row of patches that holds t
// and walking those the running range touches. The first patch stores its start point; later ones
// add theirs only if the surface jumps there. gdx__ApproxSplineSurfPatchIso then appends the rest
// of each piece, continuing from the last point in the workspace, so the patches must be visited
// in order.
int gdx__ApproxSplineSurfIso(int flags, const gdx_spline_surf *rec, int direction, double t, double s0, double s1)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    const double model_tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const double gap_sq = model_tol * model_tol;
    const double u_range[2] = {rec->ubrkpt[0], rec->ubrkpt[rec->nusegs]};
    const double v_range[2] = {rec->vbrkpt[0], rec->vbrkpt[rec->nvsegs]};
    gdx__ChainStartGuard keeper(ws, false);

    const bool along_u = direction != 0; // direction 1: v fixed at t, the line runs along u
    const double *fb = along_u ? rec->vbrkpt : rec->ubrkpt; // fixed direction's break points
    const int nf = along_u ? rec->nvsegs : rec->nusegs;
    const double *rb = along_u ? rec->ubrkpt : rec->vbrkpt; // running direction's
    const int nr = along_u ? rec->nusegs : rec->nvsegs;
    if (flags & GDX_NORMALISED) {
        t = gdx__MapUnitParm(t, fb[0], fb[nf]);
        s0 = gdx__MapUnitParm(s0, rb[0], rb[nr]);
        s1 = gdx__MapUnitParm(s1, rb[0], rb[nr]);
    }
    int j = 0;
    // Both ends of a span count as inside, so a t on an inner break point takes the lower patch:
    // with breaks 0, 1, 2, t = 1 gives j = 0 and a local parameter of 1.
    while (j < nf && !(fb[j] <= t && t <= fb[j + 1]))
        ++j;
    if (j == nf)
        return mpm_IssueMessage(0, GDX_PARMOUTOFRANGE, MPM_ERROR);
    const double tl = t - fb[j];
    const double tf = fb[j] + tl; // the fixed parameter stored with the points

    bool started = false;
    for (int i = 0; i < nr; ++i) {
        // An s0 on a break point also admits the patch ending there. With breaks 0, 1, 2 and s0 =
        // 1, patch 0 has start and end both 1: it stores the first point, and its zero-length
        // piece adds nothing more.
        if (!(rb[i] < s1 && s0 <= rb[i + 1]))
            continue;
        const double start = rb[i] < s0 ? s0 - rb[i] : 0.0;
        const double end = (rb[i + 1] < s1 ? rb[i + 1] : s1) - rb[i];
        const int iu = along_u ? i : j, iv = along_u ? j : i;
        double ***patch = rec->poly_surf[iu][iv].patches;
        double point[3], out[1][3];
        if (along_u)
            gdx__EvalSplinePatch(patch, rec->u_degree, rec->v_degree, 0, 0, start, tl, out);
        else
            gdx__EvalSplinePatch(patch, rec->u_degree, rec->v_degree, 0, 0, tl, start, out);
        std::memcpy(point, out[0], sizeof point);
        const double s = rb[i] + start;
        const double u = along_u ? s : tf, v = along_u ? tf : s;
        // The first point is written directly, so the capacity has to be checked here.
        if (!started) {
            if (ws->num_points + 1 >= ws->capacity)
                if (int status = gdx__ApproxGrowPoints())
                    return status;
            std::memcpy(ws->points[ws->num_points], point, sizeof point);
            ++ws->num_points;
            if (int status = gdx__ApproxStoreSurfParm(u, v, u_range[0], v_range[0], u_range[1], v_range[1]))
                return status;
            started = true;
        } else {
            const double *last = ws->points[ws->num_points - 1];
            double d2 = 0.0;
            for (int c = 0; c < 3; ++c)
                d2 += (point[c] - last[c]) * (point[c] - last[c]);
            // Neighbouring patches have separate coefficients and may not meet. A gap above the
            // model tolerance gets the new start point, hence a straight jump, and a warning; the
            // walk goes on.
            if (d2 > gap_sq) {
                if (int status = gdx__ApproxAddPointParms(point, ws->tolerance, u, v, u_range[0], v_range[0],
                                                          u_range[1], v_range[1]))
                    return status;
                mpm_IssueMessage(0, along_u ? GDX_UDISCONTINUOUS : GDX_VDISCONTINUOUS, MPM_WARNING, j, i, i + 1);
            }
        }
        if (int status = gdx__ApproxSplineSurfPatchIso(0, direction, patch, rec->u_degree, rec->v_degree, tl, start,
                                                       end, rec->ubrkpt[iu], rec->vbrkpt[iv], u_range, v_range))
            return status;
        // The only successful way out: the patch containing s1 is done. Leaving the loop instead
        // means that s1 was not reached, and the points appended up to then stay in the workspace.
        if (s1 <= rb[i + 1])
            return 0;
    }
    return mpm_IssueMessage(0, GDX_PARMOUTOFRANGE, MPM_ERROR);
}
