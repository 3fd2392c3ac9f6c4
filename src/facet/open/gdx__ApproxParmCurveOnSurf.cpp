// gdx__ApproxParmCurveOnSurf - the points of a parameter curve mapped onto its surface at given curve parameters, refined to the chord tolerance.
#include <algorithm>
#include <cmath>

#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_facet_private.h"
#include "mpm.h"
#include "mth.h"

namespace {

// The curve's (u, v) at t clamped into the range, normalised over it, and the surface
// point there.
int PointAt(int flags, db_ptr surface, const gdx_SurfRange &range, db_ptr curve, double t, double uv[2], double p[3])
{
    if (const int status = gdx__ParmCurvePointOnSurf(flags, surface, &range, curve, t, uv, p))
        return status;
    if (!(flags & GDX_NORMALISED)) {
        uv[0] = gdx__NormaliseParm(uv[0], range[0], range[1]);
        uv[1] = gdx__NormaliseParm(uv[1], range[2], range[3]);
    }
    return 0;
}

// A point written as it is (no filter), with its normalised parameters.
int PutPoint(gdx_ApproxWorkspace *ws, const double p[3], const double uv[2])
{
    if (const int status = gdx__ApproxEnsureCapacity(0, 1))
        return status;
    std::copy(p, p + 3, ws->points[ws->num_points]);
    ++ws->num_points;
    return gdx__ApproxStoreSurfParm(uv[0], uv[1], 0.0, 0.0, 1.0, 1.0);
}

// The number of pieces of one interval of curve parameters under the count methods.
int PiecesOf(const gdx_ApproxWorkspace *ws, double d)
{
    if (ws->method != GDX_NUM_OF_POINTS_PER_SEG || !(d > ws->tolerance))
        return 1;
    const int most = std::max(1, ws->settings ? ws->settings->u_pnts_per_seg - 1 : 1);
    if (ws->tolerance <= gdx_Tolerances->ZERO_TOL)
        return most;
    const double n = std::ceil(d / ws->tolerance);
    return n >= most ? most : std::max(1, static_cast<int>(n));
}

int Run(int flags, gdx_ApproxWorkspace *ws, db_ptr surface, db_ptr curve, const double t[], int count)
{
    gdx_SurfRange range;
    if (const int status = gdx_GetSurfaceRange(0, surface, range))
        return status;
    double prev_uv[2], prev[3];
    if (const int status = PointAt(flags, surface, range, curve, t[0], prev_uv, prev))
        return status;
    double t_prev = t[0];
    for (int k = 1; k < count; ++k) {
        double uv[2], p[3];
        if (const int status = PointAt(flags, surface, range, curve, t[k], uv, p))
            return status;
        if (ws->method == GDX_TOLERANCE) {
            double t_mid, s_mid[3];
            if (gdx__ApproxParmSegmentFlat(flags, surface, curve, 0, t_prev, t[k], range, prev, p, &t_mid, s_mid)) {
                if (const int status =
                        gdx__ApproxAddPointParms(prev, ws->tolerance, prev_uv[0], prev_uv[1], 0.0, 0.0, 1.0, 1.0))
                    return status;
            } else if (const int status =
                           gdx__ApproxParmCurveSegment(flags, surface, curve, 0, &t_prev, t[k], range, prev, p)) {
                return status;
            }
        } else {
            const double d = t[k] - t_prev;
            const int n = PiecesOf(ws, d);
            for (int j = 0; j < n; ++j) {
                double sj_uv[2], sj[3];
                const double tj = j == 0 ? t_prev : t_prev + d * j / n;
                if (const int status = PointAt(flags, surface, range, curve, tj, sj_uv, sj))
                    return status;
                const int status = ws->method == GDX_NUM_OF_POINTS
                                       ? PutPoint(ws, sj, sj_uv)
                                       : gdx__ApproxAddPointParms(sj, ws->tolerance, sj_uv[0], sj_uv[1], 0.0, 0.0,
                                                                  1.0, 1.0);
                if (status)
                    return status;
            }
        }
        std::copy(p, p + 3, prev);
        prev_uv[0] = uv[0];
        prev_uv[1] = uv[1];
        t_prev = t[k];
        // The points at the given parameters stay: the point filter does not look back
        // past them. After the last interval only when its end lies near the last point.
        const bool last = k == count - 1;
        if (!last || ws->num_points == 0 ||
            !(mth_Distance(3, p, ws->points[ws->num_points - 1]) > ws->tolerance))
            ws->chain_start = ws->num_points;
    }
    return gdx__ApproxAddPointParms(prev, ws->tolerance, prev_uv[0], prev_uv[1], 0.0, 0.0, 1.0, 1.0);
}

} // namespace

int gdx__ApproxParmCurveOnSurf(int flags, db_ptr surface, db_ptr curve, const double t[], int count)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (count < 1 || t == nullptr)
        return 0;
    const int32_t chains = ws->num_chains;
    const int32_t point_type = ws->point_type;
    if (const int status = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
        return status;
    const int status = Run(flags, ws, surface, curve, t, count);
    ws->point_type = point_type;
    ws->num_chains = chains;
    if (status)
        return status;
    return gdx__ApproxEndChain();
}
