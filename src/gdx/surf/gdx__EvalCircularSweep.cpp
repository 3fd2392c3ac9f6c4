// gdx__EvalCircularSweep - the point and partial derivatives of a circle swept along an
// axis with a radius that changes linearly: the cylinder (slope 0) and the cone.
// S(u, v) = center + rho(v) e(u) + v a, rho(v) = radius + v slope,
// e(u) = cos u x + sin u y.
#include <cfloat>
#include <cmath>

#include "gdx_eval_private.h"
#include "gdx_swept_private.h"
#include "mth.h"

int gdx__EvalCircularSweep(int flags, const gdx__CircularSweep &sweep, int order, double u, double v,
                           gdx_SurfDerivs out)
{
    const bool unbounded = sweep.top_parm < 0.0;
    // A normalised height has no meaning without a top.
    if (unbounded && (flags & GDX_NORMALISED))
        return mpm_IssueMessage(0, sweep.unbounded_code, MPM_ERROR);
    if (int status = gdx__CheckParm(flags, &u, 0.0, MTH_TWO_PI))
        return status;
    if (int status = gdx__CheckParm(flags, &v, unbounded ? -DBL_MAX : 0.0, unbounded ? DBL_MAX : sweep.top_parm))
        return status;
    if (flags & GDX_NORMALISED) {
        u = gdx__NormalisedParm(u, 0.0, MTH_TWO_PI);
        v = gdx__NormalisedParm(v, 0.0, sweep.top_parm);
    }

    const double *a = sweep.axis_vec;
    const double *x = sweep.ref_vec;
    double y[3];
    gdx__AnalyticFrame(a, x, y);
    double su, cu;
    mth_SinCos(u, &su, &cu);
    const double s = sweep.slope;
    const double rho = sweep.radius + v * s;

    gdx__SweptDerivs d = {};
    for (int k = 0; k < 3; ++k) {
        const double e = cu * x[k] + su * y[k];
        const double de = cu * y[k] - su * x[k];
        d[0][0][k] = sweep.center[k] + rho * e + v * a[k];
        d[1][0][k] = rho * de;
        d[0][1][k] = s * e + a[k];
        d[2][0][k] = -rho * e;
        d[1][1][k] = s * de;
        d[3][0][k] = -d[1][0][k];
        d[2][1][k] = -s * e;
    }
    gdx__StoreSurfDerivs(order, 3, d, out);
    return 0;
}
