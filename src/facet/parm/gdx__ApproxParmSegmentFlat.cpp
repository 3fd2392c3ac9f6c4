// gdx__ApproxParmSegmentFlat - the chord test of a parameter-curve segment mapped onto its surface.
#include <algorithm>

#include "gdx_approx.h"
#include "gdx_facet_private.h"
#include "mth.h"

// Compares the chord's midpoint with the surface point at the middle curve parameter, returning 1
// for flat. A failed evaluation also counts as flat, which ends the caller's halving; s_mid is
// dependable only when 0 is returned.
int gdx__ApproxParmSegmentFlat(int flags, db_ptr surface, db_ptr curve, int accept, double t0, double t1,
                               const double range[4], const double p0[3], const double p1[3], double *t_mid,
                               double s_mid[3])
{
    if (accept)
        return 1;
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    *t_mid = (t0 + t1) / 2.0;
    if (!ws)
        return 1;
    const double m[3] = {(p0[0] + p1[0]) / 2.0, (p0[1] + p1[1]) / 2.0, (p0[2] + p1[2]) / 2.0};
    double uv[GDX_DERIV_STRIDE][3];
    if (gdx_EvalCurveDerivs(flags, curve, *t_mid, 0, uv) != 0)
        return 1;
    // std::clamp needs its lower bound first, so min and max allow a descending range.
    const double u = std::clamp(uv[0][0], std::min(range[0], range[1]), std::max(range[0], range[1]));
    const double v = std::clamp(uv[0][1], std::min(range[2], range[3]), std::max(range[2], range[3]));
    if (gdx_EvalSurfPoint(0, surface, u, v, s_mid) != 0)
        return 1;
    // Squared on both sides: a midpoint 0.3 off gives 0.09.
    return mth_DistanceSq(3, m, s_mid) <= ws->tolerance_sq ? 1 : 0;
}
