// gdx__ApproxOffsetRevSurf - the iso-line net of an offset revolved surface: circles at
// constant u and the turned planar offset of the generating curve at constant angle, or
// evenly spaced offset points under NUM_OF_POINTS.
#include "gdx__ApproxOffsetLines.h"
#include "gdx_offset_private.h"

int gdx__ApproxOffsetRevSurf(int flags, const gdx_rev_surf *rec, double d)
{
    (void)flags;
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (ws == nullptr)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (ws->method != GDX_NUM_OF_POINTS)
        return gdx__ApproxOffsetNetLines([&](int direction, double t) {
            // u lines are circles (direction 0), v lines the turned generatrix.
            return gdx__ApproxOffRevSurfIsoCurve(1, rec, d, direction, t, 0.0, 1.0);
        });
    const int N = ws->settings->num_u_points > 1 ? ws->settings->num_u_points : 2;
    return gdx__ApproxOffsetNetLines([&](int direction, double t) {
        if (int status = gdx__IsoMakeRoom(N))
            return status;
        gdx_ApproxWorkspace *w = gdx_ApproxWorkspaceStack;
        for (int k = 0; k < N; ++k) {
            const double s = gdx__OffsetLinePosition(k, N);
            const double u = direction == 0 ? t : s, v = direction == 0 ? s : t;
            if (int status = gdx__OffsetPointRevSurf(GDX_NORMALISED, rec, d, u, v, w->points[w->num_points]))
                return status;
            ++w->num_points;
            if (int status = gdx__ApproxStoreSurfParm(u, v, 0.0, 0.0, 1.0, 1.0))
                return status;
        }
        return 0;
    });
}
