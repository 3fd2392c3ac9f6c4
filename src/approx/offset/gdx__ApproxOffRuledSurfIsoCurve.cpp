// gdx__ApproxOffRuledSurfIsoCurve - one iso curve of an offset ruled surface: along a
// ruling (u fixed) at evenly spaced v, or between the rails (v fixed) at the parameters
// of both rails' approximations; under TOLERANCE every piece is refined by the chord
// test on the offset surface.
#include <vector>

#include "gdx_approx_private.h"
#include "gdx_iso_private.h"
#include "gdx_offset_private.h"
#include "gdx_private.h"

namespace {
// The walk over the running values s[0..n-1]: each point once, through the point filter
// with the subdivision under TOLERANCE, written directly under the other count methods.
int walk(const gdx_ruled_surf *rec, double d, int direction, double value, const std::vector<double> &s)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    const int method = ws->method;
    const double zero = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    const std::size_t n = s.size();
    if (n == 0)
        return 0;
    if (int status = gdx__IsoMakeRoom(static_cast<int>(n)))
        return status;
    auto uv_at = [&](double t, double uv[2]) {
        uv[0] = direction == 0 ? value : t;
        uv[1] = direction == 0 ? t : value;
    };
    double uv_a[2], uv_b[2], a[3], b[3];
    uv_at(s[0], uv_a);
    if (int status = gdx__OffsetPointRuledSurf(GDX_NORMALISED, rec, d, uv_a[0], uv_a[1], a))
        return status;
    for (std::size_t k = 0; k < n; ++k) {
        const bool last = k + 1 == n;
        if (!last) {
            uv_at(s[k + 1], uv_b);
            if (int status = gdx__OffsetPointRuledSurf(GDX_NORMALISED, rec, d, uv_b[0], uv_b[1], b))
                return status;
        }
        int status = 0;
        if (method == GDX_TOLERANCE && !last && s[k + 1] - s[k] > zero) {
            double uv_m[2], m[3];
            if (gdx__ApproxMidpointWithinTol(0, rec, d, 0, uv_a, uv_b, a, b, uv_m, m, &status))
                status = gdx__ApproxAddPointParms(a, ws->tolerance, uv_a[0], uv_a[1], 0.0, 0.0, 1.0, 1.0);
            else if (status == 0)
                status = gdx__ApproxSubdivideToTol(0, rec, d, 0, uv_a, uv_b, a, b);
        } else if (method == GDX_TOLERANCE || method == GDX_NUM_OF_POINTS_PER_SEG) {
            status = gdx__ApproxAddPointParms(a, ws->tolerance, uv_a[0], uv_a[1], 0.0, 0.0, 1.0, 1.0);
        } else {
            if ((status = gdx__IsoMakeRoom(1)) == 0) {
                gdx__IsoWritePoint(a);
                status = gdx__ApproxStoreSurfParm(uv_a[0], uv_a[1], 0.0, 0.0, 1.0, 1.0);
            }
        }
        if (status)
            return status;
        uv_a[0] = uv_b[0];
        uv_a[1] = uv_b[1];
        for (int c = 0; c < 3; ++c)
            a[c] = b[c];
    }
    return 0;
}
} // namespace

int gdx__ApproxOffRuledSurfIsoCurve(int flags, const gdx_ruled_surf *rec, double d, int direction, double value,
                                    double start, double end)
{
    (void)flags;
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (ws == nullptr)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    std::vector<double> s;
    if (direction == 0) {
        int n = 2;
        if (ws->method == GDX_NUM_OF_POINTS_PER_SEG)
            n = ws->settings->u_pnts_per_seg;
        else if (ws->method == GDX_NUM_OF_POINTS)
            n = ws->settings->num_u_points;
        if (n < 2)
            n = 2;
        for (int k = 0; k < n; ++k)
            s.push_back(gdx__IsoStep(start, end, k, n));
    } else {
        std::vector<double> list;
        if (int status = gdx__IsoRailParms(rec->first_curve, rec->end_flag != 0, rec->second_curve, &list))
            return status;
        if (int status = gdx__IsoListWalk(list, start, end, &s))
            return status;
    }
    return walk(rec, d, direction == 0 ? 0 : 1, value, s);
}
