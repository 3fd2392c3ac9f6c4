// gdx__EvalCylinder - the point and partial derivatives of a cylinder,
// S(u, v) = center + radius e(u) + v a, e(u) = cos u x + sin u y.
#include "gdx_swept_private.h"

int gdx__EvalCylinder(int flags, const gdx_cylinder *rec, int order, double u, double v, gdx_SurfDerivs out)
{
    if (int status = gdx__CheckSweptArgs(rec, order, out))
        return status;
    const gdx__CircularSweep sweep = {rec->center, rec->axis_vec, rec->ref_vec,        rec->radius,
                                      0.0,         rec->top_parm, GDX_UNBOUNDEDCYLINDER};
    return gdx__EvalCircularSweep(flags, sweep, order, u, v, out);
}
