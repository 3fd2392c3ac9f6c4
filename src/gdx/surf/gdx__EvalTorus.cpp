// gdx__EvalTorus - the point and partial derivatives of a torus,
// S(u, v) = center + (R + r cos u) w(v) + r sin u a, w(v) = cos v x - sin v y, with R
// the major and r the minor radius: u runs around the tube (0 on the outer equator), v
// around the axis from x towards -y.
#include <cmath>

#include "gdx_eval_private.h"
#include "gdx_swept_private.h"
#include "mth.h"

int gdx__EvalTorus(int flags, const gdx_torus *rec, int order, double u, double v, gdx_SurfDerivs out)
{
    if (int status = gdx__CheckSweptArgs(rec, order, out))
        return status;
    if (int status = gdx__CheckParm(flags, &u, 0.0, MTH_TWO_PI))
        return status;
    if (int status = gdx__CheckParm(flags, &v, 0.0, MTH_TWO_PI))
        return status;
    if (flags & GDX_NORMALISED) {
        u = gdx__NormalisedParm(u, 0.0, MTH_TWO_PI);
        v = gdx__NormalisedParm(v, 0.0, MTH_TWO_PI);
    }

    const double *a = rec->axis_vec;
    const double *x = rec->ref_vec;
    double y[3];
    gdx__AnalyticFrame(a, x, y);
    const double cu = std::cos(u), su = std::sin(u);
    const double cv = std::cos(v), sv = std::sin(v);
    const double R = rec->maj_radius;
    const double r = rec->min_radius;
    const double ring = R + r * cu;

    gdx__SweptDerivs d = {};
    for (int k = 0; k < 3; ++k) {
        const double w = cv * x[k] - sv * y[k];
        const double dw = -(sv * x[k] + cv * y[k]);
        d[0][0][k] = rec->center[k] + ring * w + r * su * a[k];
        d[1][0][k] = r * (cu * a[k] - su * w);
        d[0][1][k] = ring * dw;
        d[2][0][k] = -r * (su * a[k] + cu * w);
        d[1][1][k] = -r * su * dw;
        d[0][2][k] = -ring * w;
        d[3][0][k] = -d[1][0][k];
        d[2][1][k] = -r * cu * dw;
        d[1][2][k] = r * su * w;
        d[0][3][k] = -d[0][1][k];
    }
    gdx__StoreSurfDerivs(order, 3, d, out);
    return 0;
}
