// gdx__ApproxAnalyticNet - the iso-line net of an analytic surface in its own parameters,
// with evenly spaced lines and points, and the point counts the nets share.
#include <cmath>
#include <cstdint>

#include "gdx_approx_private.h"
#include "gdx_private.h"

// Samples a surface along two families of evenly spaced iso-lines and writes each line as one
// chain of the current workspace. Space for the whole net is reserved first, so points go straight
// into the array without the append filter. With 4 lines of 5 points and 3 lines of 6, that is 38
// points in 7 chains. The range holds the u limits and then the v limits, and a workspace must be
// open.
int gdx__ApproxAnalyticNet(const void *rec, gdx__SurfPointFn point_at, const double range[4], int u_points,
                           int v_points, bool store_parms)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    const int nu = ws->u_mesh_curves, nv = ws->v_mesh_curves;
    if (int status = gdx__ApproxReserveNet(nu, u_points, nv, v_points))
        return status;
    for (int direction = 0; direction < 2; ++direction) {
        // direction 0: lines of constant u running along v; 1: constant v along u
        const int lines = direction == 0 ? nu : nv;
        const int count = direction == 0 ? u_points : v_points;
        const double f0 = range[direction == 0 ? 0 : 2], f1 = range[direction == 0 ? 1 : 3];
        const double r0 = range[direction == 0 ? 2 : 0], r1 = range[direction == 0 ? 3 : 1];
        // Both divisors need counts of at least 2. Four lines over 0 to 6 give a step of 2 and
        // lines at 0, 2, 4 and 6.
        const double fstep = (f1 - f0) / (lines - 1), rstep = (r1 - r0) / (count - 1);
        double f = f0;
        for (int i = 0; i < lines; ++i, f += fstep) {
            // Repeated adding can carry the last value slightly past the end through rounding, so
            // it is held at the limit.
            const double fc = f > f1 ? f1 : f;
            double r = r0;
            for (int k = 0; k < count; ++k, r += rstep) {
                const double rc = r > r1 ? r1 : r;
                const double u = direction == 0 ? fc : rc, v = direction == 0 ? rc : fc;
                if (int status = point_at(rec, u, v, ws->points[ws->num_points]))
                    return status;
                ++ws->num_points;
                if (store_parms)
                    if (int status = gdx__ApproxStoreSurfParm(u, v, range[0], range[2], range[1], range[3]))
                        return status;
            }
            if (int status = gdx__ApproxEndChain())
                return status;
        }
    }
    return 0;
}

// The sign of the radius is dropped and the arc is measured from 0; the step that comes with the
// count is not needed.
int gdx__ApproxArcCount(double radius, double span, int *count)
{
    double step = 0.0;
    return gdx__ArcNumPoints(0.0, span, std::fabs(radius), &step, count);
}

// The u counts serve for both directions, as the setters store the same number in u and v.
int gdx__ApproxRoundCount(const gdx_ApproxWorkspace *ws)
{
    return ws->method == GDX_NUM_OF_POINTS_PER_SEG ? ws->settings->u_pnts_per_seg : ws->settings->num_u_points;
}
