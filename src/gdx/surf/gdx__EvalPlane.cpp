// gdx__EvalPlane - the point and partial derivatives of a plane,
// S(u, v) = center + u x + v y with x = ref_vec and y = unit(axis_vec x ref_vec).
#include <cfloat>

#include "gdx_eval_private.h"
#include "gdx_swept_private.h"

int gdx__EvalPlane(int flags, const gdx_plane *rec, int order, double u, double v, gdx_SurfDerivs out)
{
    if (int status = gdx__CheckSweptArgs(rec, order, out))
        return status;
    if (rec->u_parm < 0.0) {
        // Unbounded in both directions: a normalised parameter stands for nothing.
        if (flags & GDX_NORMALISED)
            return mpm_IssueMessage(0, GDX_UNBOUNDEDPLANE, MPM_ERROR);
        if (int status = gdx__CheckParm(flags, &u, -DBL_MAX, DBL_MAX))
            return status;
        if (int status = gdx__CheckParm(flags, &v, -DBL_MAX, DBL_MAX))
            return status;
    } else {
        if (int status = gdx__CheckParm(flags, &u, 0.0, rec->u_parm))
            return status;
        if (int status = gdx__CheckParm(flags, &v, 0.0, rec->v_parm))
            return status;
        if (flags & GDX_NORMALISED) {
            u = gdx__NormalisedParm(u, 0.0, rec->u_parm);
            v = gdx__NormalisedParm(v, 0.0, rec->v_parm);
        }
    }

    const double *x = rec->ref_vec;
    double y[3];
    gdx__AnalyticFrame(rec->axis_vec, rec->ref_vec, y);

    gdx__SweptDerivs d;
    for (int k = 0; k < 3; ++k) {
        d[0][0][k] = rec->center[k] + u * x[k] + v * y[k];
        d[1][0][k] = x[k];
        d[0][1][k] = y[k];
    }
    gdx__StoreSurfDerivs(order, 1, d, out);
    return 0;
}
