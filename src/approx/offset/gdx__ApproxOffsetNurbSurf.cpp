// gdx__ApproxOffsetNurbSurf - the iso-line net of an offset NURB surface: each line
// sampled at evenly spaced parameters under the count methods, else drawn span by span
// with the chord test on the offset surface.
#include "gdx__ApproxOffsetLines.h"

int gdx__ApproxOffsetNurbSurf(int flags, const gdx_nurb_surf *rec, double d)
{
    (void)flags;
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (ws == nullptr)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    const int method = ws->method;
    const int N = ws->settings->num_u_points > 1 ? ws->settings->num_u_points : 2;
    return gdx__ApproxOffsetNetLines([&](int direction, double t) {
        // u lines (direction 0) run along v, so the v degree decides whether they are
        // straight enough to sample.
        const int running_degree = direction == 0 ? rec->v_degree : rec->u_degree;
        const bool sampled =
            method == GDX_NUM_OF_POINTS || (method == GDX_NUM_OF_POINTS_OR_LINEAR && running_degree > 1);
        if (!sampled)
            return gdx__ApproxOffNurbSurfIsoCurve(GDX_NORMALISED, rec, d, direction, t, 0.0, 1.0);
        if (int status = gdx__IsoMakeRoom(N))
            return status;
        gdx_ApproxWorkspace *w = gdx_ApproxWorkspaceStack;
        for (int k = 0; k < N; ++k) {
            const double s = gdx__OffsetLinePosition(k, N);
            const double u = direction == 0 ? t : s, v = direction == 0 ? s : t;
            if (int status = gdx__OffsetPointNurbLimit(GDX_NORMALISED, rec, d, u, v, w->points[w->num_points]))
                return status;
            ++w->num_points;
            if (int status = gdx__ApproxStoreSurfParm(u, v, 0.0, 0.0, 1.0, 1.0))
                return status;
        }
        return 0;
    });
}
