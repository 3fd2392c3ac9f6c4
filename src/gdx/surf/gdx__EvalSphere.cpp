// gdx__EvalSphere - the point and partial derivatives of a sphere,
// S(u, v) = center + radius (cos v e(u) + sin v a), e(u) = cos u x + sin u y; v is the
// latitude from -pi/2 to pi/2.
#include <cmath>

#include "gdx_eval_private.h"
#include "gdx_swept_private.h"
#include "mth.h"

int gdx__EvalSphere(int flags, const gdx_sphere *rec, int order, double u, double v, gdx_SurfDerivs out)
{
    if (int status = gdx__CheckSweptArgs(rec, order, out))
        return status;
    if (int status = gdx__CheckParm(flags, &u, 0.0, MTH_TWO_PI))
        return status;
    if (int status = gdx__CheckParm(flags, &v, -MTH_HALF_PI, MTH_HALF_PI))
        return status;
    if (flags & GDX_NORMALISED) {
        u = gdx__NormalisedParm(u, 0.0, MTH_TWO_PI);
        v = gdx__NormalisedParm(v, -MTH_HALF_PI, MTH_HALF_PI);
    }

    const double *a = rec->axis_vec;
    const double *x = rec->ref_vec;
    double y[3];
    gdx__AnalyticFrame(a, x, y);
    const double cu = std::cos(u), su = std::sin(u);
    const double cv = std::cos(v), sv = std::sin(v);
    const double r = rec->radius;

    gdx__SweptDerivs d = {};
    for (int k = 0; k < 3; ++k) {
        const double e = cu * x[k] + su * y[k];
        const double de = cu * y[k] - su * x[k];
        d[0][0][k] = rec->center[k] + r * (cv * e + sv * a[k]);
        d[1][0][k] = r * cv * de;
        d[0][1][k] = r * (cv * a[k] - sv * e);
        d[2][0][k] = -r * cv * e;
        d[1][1][k] = -r * sv * de;
        d[0][2][k] = -r * (sv * a[k] + cv * e);
        d[3][0][k] = -d[1][0][k];
        d[2][1][k] = r * sv * e;
        d[1][2][k] = -d[1][0][k];
        d[0][3][k] = -d[0][1][k];
    }
    gdx__StoreSurfDerivs(order, 3, d, out);
    return 0;
}
