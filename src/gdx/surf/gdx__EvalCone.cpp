// gdx__EvalCone - the point and partial derivatives of a cone,
// S(u, v) = center + rho(v) e(u) + v a, rho(v) = radius + v tan(angle), angle the
// half-angle, e(u) = cos u x + sin u y.
#include <cmath>

#include "gdx_swept_private.h"

int gdx__EvalCone(int flags, const gdx_cone *rec, int order, double u, double v, gdx_SurfDerivs out)
{
    if (int status = gdx__CheckSweptArgs(rec, order, out))
        return status;
    const gdx__CircularSweep sweep = {rec->center,         rec->axis_vec, rec->ref_vec,       rec->radius,
                                      std::tan(rec->angle), rec->top_parm, GDX_UNBOUNDEDCONE};
    return gdx__EvalCircularSweep(flags, sweep, order, u, v, out);
}
