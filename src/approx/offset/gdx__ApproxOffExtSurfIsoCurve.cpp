// gdx__ApproxOffExtSurfIsoCurve - one iso curve of an offset extruded surface: the planar
// offset of the generating curve moved along the extrusion, or a straight line along the
// extrusion from one point of that offset.
#include <vector>

#include "gdx_approx_private.h"
#include "gdx_iso_private.h"
#include "gdx_private.h"

int gdx__ApproxOffExtSurfIsoCurve(int flags, const gdx_ext_surf *rec, double d, int direction, double value,
                                  double start, double end)
{
    (void)flags;
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (ws == nullptr)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    double q[3];
    if (int status = gdx__OffsetSweptPlaneNormal(rec, rec->gen_curve, q))
        return status;
    // The extrusion as the surface's own evaluation uses it: v_parm times extrude_vec
    // when v_parm is positive.
    double E[3];
    const double scale = rec->v_parm > 0.0 ? rec->v_parm : 1.0;
    for (int k = 0; k < 3; ++k)
        E[k] = scale * rec->extrude_vec[k];
    double c[3], p[3];

    if (direction != 0) {
        std::vector<double> list, walk;
        if (int status = gdx__OffsetGenCurveParms(rec->gen_curve, q, d, false, &list))
            return status;
        if (int status = gdx__IsoListWalk(list, start, end, &walk))
            return status;
        if (int status = gdx__IsoMakeRoom(static_cast<int>(walk.size())))
            return status;
        for (double t : walk) {
            if (int status = gdx__OffsetCurvePoint(GDX_NORMALISED, rec->gen_curve, q, d, t, c))
                return status;
            for (int k = 0; k < 3; ++k)
                p[k] = c[k] + value * E[k];
            if (int status = gdx__IsoPutUnitPoint(p, t, value))
                return status;
        }
        return 0;
    }

    int n = 2;
    if (ws->method == GDX_NUM_OF_POINTS)
        n = ws->settings->num_u_points;
    else if (ws->method == GDX_NUM_OF_POINTS_PER_SEG && ws->tolerance == 0.0)
        n = ws->settings->u_pnts_per_seg;
    if (n < 2)
        n = 2;
    if (int status = gdx__IsoMakeRoom(n))
        return status;
    if (int status = gdx__OffsetCurvePoint(GDX_NORMALISED, rec->gen_curve, q, d, value, c))
        return status;
    for (int j = 0; j < n; ++j) {
        const double v = gdx__IsoStep(start, end, j, n);
        for (int k = 0; k < 3; ++k)
            p[k] = c[k] + v * E[k];
        if (int status = gdx__IsoPutUnitPoint(p, value, v))
            return status;
    }
    return 0;
}
