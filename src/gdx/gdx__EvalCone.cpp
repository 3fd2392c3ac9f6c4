// gdx__EvalCone - the point and partial derivatives of a cone,
// S(u, v) = center + rho(v) e(u) + v a, rho(v) = radius + v tan(angle), angle the
// half-angle, e(u) = cos u x + sin u y.
#include <cfloat>
#include <cmath>

#include "gdx_eval_private.h"
#include "gdx_swept_private.h"
#include "mth.h"

int gdx__EvalCone(int flags, const gdx_cone *rec, int order, double u, double v, gdx_SurfDerivs out)
{
    if (int status = gdx__CheckSweptArgs(rec, order, out))
        return status;
    const bool unbounded = rec->top_parm < 0.0;
    // A normalised height has no meaning without a top.
    if (unbounded && (flags & GDX_NORMALISED))
        return mpm_IssueMessage(0, GDX_UNBOUNDEDCONE, MPM_ERROR);
    if (int status = gdx__CheckParm(flags, &u, 0.0, GDX__TWO_PI))
        return status;
    if (int status = gdx__CheckParm(flags, &v, unbounded ? -DBL_MAX : 0.0, unbounded ? DBL_MAX : rec->top_parm))
        return status;
    if (flags & GDX_NORMALISED) {
        u = gdx__NormalisedParm(u, 0.0, GDX__TWO_PI);
        v = gdx__NormalisedParm(v, 0.0, rec->top_parm);
    }

    const double *a = rec->axis_vec;
    const double *x = rec->ref_vec;
    double y[3];
    gdx__AnalyticFrame(a, x, y);
    double su, cu;
    mth_SinCos(u, &su, &cu);
    const double ta = std::tan(rec->angle);
    const double rho = rec->radius + v * ta;

    gdx__SweptDerivs d = {};
    for (int k = 0; k < 3; ++k) {
        const double e = cu * x[k] + su * y[k];
        const double de = cu * y[k] - su * x[k];
        d[0][0][k] = rec->center[k] + rho * e + v * a[k];
        d[1][0][k] = rho * de;
        d[0][1][k] = ta * e + a[k];
        d[2][0][k] = -rho * e;
        d[1][1][k] = ta * de;
        d[3][0][k] = -d[1][0][k];
        d[2][1][k] = -ta * e;
    }
    gdx__StoreSurfDerivs(order, 3, d, out);
    return 0;
}
