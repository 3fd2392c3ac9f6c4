// gdx__EvalCylinder - the point and partial derivatives of a cylinder,
// S(u, v) = center + radius e(u) + v a, e(u) = cos u x + sin u y.
#include <cfloat>
#include <cmath>

#include "gdx_eval_private.h"
#include "gdx_swept_private.h"

int gdx__EvalCylinder(int flags, const gdx_cylinder *rec, int order, double u, double v, gdx_SurfDerivs out)
{
    if (int status = gdx__CheckSweptArgs(rec, order, out))
        return status;
    const bool unbounded = rec->top_parm < 0.0;
    // A normalised height has no meaning without a top.
    if (unbounded && (flags & GDX_NORMALISED))
        return mpm_IssueMessage(0, GDX_UNBOUNDEDCYLINDER, MPM_ERROR);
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
    const double cu = std::cos(u), su = std::sin(u);
    const double r = rec->radius;

    gdx__SweptDerivs d = {};
    for (int k = 0; k < 3; ++k) {
        const double e = cu * x[k] + su * y[k];
        const double de = cu * y[k] - su * x[k];
        d[0][0][k] = rec->center[k] + r * e + v * a[k];
        d[1][0][k] = r * de;
        d[0][1][k] = a[k];
        d[2][0][k] = -r * e;
        d[3][0][k] = -d[1][0][k];
    }
    gdx__StoreSurfDerivs(order, 3, d, out);
    return 0;
}
