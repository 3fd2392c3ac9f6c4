// gdx__ApproxExtSurfIsoCurve - one iso curve of an extruded surface C(u) + v E: a line
// along the extrusion E at u = value, or the generatrix moved by value E, drawn at the
// parameters of its own approximation.
#include <vector>

#include "gdx_approx_private.h"
#include "gdx_iso_private.h"
#include "mth.h"

// Both branches add a multiple of E to generatrix points and store each result with its (u, v)
// over the unit square. A line evaluates the generatrix once and takes its point count from the
// workspace's method, while a moved generatrix is evaluated at each parameter of the walk. Room is
// made before the first point is written.
int gdx__ApproxExtSurfIsoCurve(int flags, const gdx_ext_surf *rec, int direction, double value, double start,
                               double end)
{
    (void)flags;
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (ws == nullptr)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    double E[3] = {rec->extrude_vec[0], rec->extrude_vec[1], rec->extrude_vec[2]};
    // With a positive v_parm, E spans the full height and v = 1 is the top: a unit vector and
    // v_parm 10 put v = 0.5 at distance 5. Otherwise v counts lengths of extrude_vec itself.
    if (rec->v_parm > 0.0)
        mth_Scale(3, rec->extrude_vec, rec->v_parm, E);
    double c[1][3], p[3];

    if (direction == 0) {
        int n = 2;
        if (ws->method == GDX_NUM_OF_POINTS)
            n = ws->settings->num_u_points;
        else if (ws->method == GDX_NUM_OF_POINTS_PER_SEG && ws->tolerance == 0.0)
            n = ws->settings->v_pnts_per_seg;
        // A line needs both its ends, so a smaller count from the settings is raised.
        if (n < 2)
            n = 2;
        if (int status = gdx__IsoMakeRoom(n))
            return status;
        if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, rec->gen_curve, value, 0, c))
            return status;
        for (int k = 0; k < n; ++k) {
            double v = gdx__IsoStep(start, end, k, n);
            // Rounding in the step could carry v past the top.
            if (v > 1.0)
                v = 1.0;
            for (int i = 0; i < 3; ++i)
                p[i] = c[0][i] + v * E[i];
            gdx__IsoWritePoint(p);
            if (int status = gdx__ApproxStoreSurfParm(value, v, 0.0, 0.0, 1.0, 1.0))
                return status;
        }
        return 0;
    }

    std::vector<double> list, walk;
    if (int status = gdx__IsoCurveParms(rec->gen_curve, false, &list))
        return status;
    if (int status = gdx__IsoListWalk(list, start, end, &walk))
        return status;
    if (int status = gdx__IsoMakeRoom(static_cast<int>(walk.size())))
        return status;
    for (double t : walk) {
        if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, rec->gen_curve, t, 0, c))
            return status;
        for (int i = 0; i < 3; ++i)
            p[i] = c[0][i] + value * E[i];
        gdx__IsoWritePoint(p);
        if (int status = gdx__ApproxStoreSurfParm(t, value, 0.0, 0.0, 1.0, 1.0))
            return status;
    }
    return 0;
}
