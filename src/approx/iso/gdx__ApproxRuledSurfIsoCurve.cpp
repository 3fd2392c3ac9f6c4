// gdx__ApproxRuledSurfIsoCurve - one iso curve of a ruled surface (1 - v) P1(u) + v P2(u):
// a ruling between the rails at u = value, or the curve at the fraction v = value
// between them, drawn at the parameters of both rails' approximations.
#include <vector>

#include "gdx_approx_private.h"
#include "gdx_iso_private.h"

namespace {
// The rail points at the normalised parameter t; the first rail runs backwards when
// end_flag is set.
int rail_points(const gdx_ruled_surf *rec, double t, double p1[3], double p2[3])
{
    double c[1][3];
    if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, rec->first_curve, rec->end_flag ? 1.0 - t : t, 0, c))
        return status;
    p1[0] = c[0][0];
    p1[1] = c[0][1];
    p1[2] = c[0][2];
    if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, rec->second_curve, t, 0, c))
        return status;
    p2[0] = c[0][0];
    p2[1] = c[0][1];
    p2[2] = c[0][2];
    return 0;
}

void blend(const double p1[3], const double p2[3], double v, double out[3])
{
    for (int k = 0; k < 3; ++k)
        out[k] = (1.0 - v) * p1[k] + v * p2[k];
}
} // namespace

int gdx__ApproxRuledSurfIsoCurve(int flags, const gdx_ruled_surf *rec, int direction, double value, double start,
                                 double end)
{
    (void)flags;
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (ws == nullptr)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    double p1[3], p2[3], p[3];
    if (direction == 0) {
        int n = 2;
        if (ws->method == GDX_NUM_OF_POINTS)
            n = ws->settings->num_u_points;
        else if (ws->method == GDX_NUM_OF_POINTS_PER_SEG)
            n = ws->settings->u_pnts_per_seg;
        if (n < 2)
            n = 2;
        if (int status = gdx__IsoMakeRoom(n))
            return status;
        if (int status = rail_points(rec, value, p1, p2))
            return status;
        for (int k = 0; k < n; ++k) {
            const double v = gdx__IsoStep(start, end, k, n);
            blend(p1, p2, v, p);
            if (int status = gdx__IsoPutUnitPoint(p, value, v))
                return status;
        }
        return 0;
    }

    std::vector<double> list, walk;
    if (int status = gdx__IsoRailParms(rec->first_curve, rec->end_flag != 0, rec->second_curve, &list))
        return status;
    if (int status = gdx__IsoListWalk(list, start, end, &walk))
        return status;
    if (int status = gdx__IsoMakeRoom(static_cast<int>(walk.size())))
        return status;
    for (double t : walk) {
        if (int status = rail_points(rec, t, p1, p2))
            return status;
        blend(p1, p2, value, p);
        if (int status = gdx__IsoPutUnitPoint(p, t, value))
            return status;
    }
    return 0;
}
