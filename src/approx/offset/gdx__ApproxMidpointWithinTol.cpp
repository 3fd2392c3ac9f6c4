// gdx__ApproxMidpointWithinTol - the chord test of offset-surface iso curves on (u, v)
// pairs, and gdx__ApproxSubdivideToTol, the recursive midpoint subdivision built on it.
#include <cmath>
#include <cstring>

#include "gdx_approx_private.h"
#include "gdx_private.h"
#include "mth.h"

int gdx__ApproxMidpointWithinTol(int flags, const void *surface, double d, int accept_all, const double uv_a[2],
                                 const double uv_b[2], const double point_a[3], const double point_b[3],
                                 double uv_mid[2], double mid_point[3], int *status)
{
    *status = 0;
    if (accept_all)
        return 1;
    uv_mid[0] = 0.5 * (uv_a[0] + uv_b[0]);
    uv_mid[1] = 0.5 * (uv_a[1] + uv_b[1]);
    // The pairs are normalised, whatever base the offset lies on.
    if ((*status = gdx__OffsetPointSurface(flags | GDX_NORMALISED, surface, d, uv_mid[0], uv_mid[1], mid_point)))
        return 0;
    double chord_mid[3];
    for (int c = 0; c < 3; ++c)
        chord_mid[c] = 0.5 * (point_a[c] + point_b[c]);
    return mth_DistanceSq(3, chord_mid, mid_point) <= gdx_ApproxWorkspaceStack->tolerance_sq ? 1 : 0;
}

int gdx__ApproxSubdivideToTol(int flags, const void *surface, double d, int accept_all, double uv_a[2],
                              const double uv_b[2], double point_a[3], const double point_b[3])
{
    const double converge = gdx__Tol(&gdx_TolRecord::CONVERGE_TOL);
    for (;;) {
        double uv_mid[2], mid[3];
        int status = 0;
        if (gdx__ApproxMidpointWithinTol(flags, surface, d, accept_all, uv_a, uv_b, point_a, point_b, uv_mid, mid,
                                         &status)) {
            status = gdx__ApproxAddPointParms(point_a, gdx_ApproxWorkspaceStack->tolerance, uv_a[0], uv_a[1], 0.0,
                                              0.0, 1.0, 1.0);
            std::memcpy(point_a, point_b, 3 * sizeof(double));
            uv_a[0] = uv_b[0];
            uv_a[1] = uv_b[1];
            return status;
        }
        if (status)
            return status;
        // Written so that a parameter that is not a number stops the halving too.
        if (!(std::fabs(uv_mid[0] - uv_a[0]) >= converge) && !(std::fabs(uv_mid[1] - uv_a[1]) >= converge))
            return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
        if ((status = gdx__ApproxSubdivideToTol(flags, surface, d, accept_all, uv_a, uv_mid, point_a, mid)))
            return status;
    }
}
