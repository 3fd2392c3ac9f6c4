// gdx__NurbSurfEvalDerivs - the partial derivatives of a NURB surface through its
// per-span evaluator.
#include "bsp_private.h"

int gdx__NurbSurfEvalDerivs(gdx_NurbSurfEval *ev, int flags, double u, double v, int order, gdx_SurfDerivs out)
{
    if (ev == nullptr || ev->rec == nullptr || out == nullptr || order < 0 || order > GDX_MAX_SURF_ORDER)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const gdx_nurb_surf *rec = ev->rec;
    const int p = rec->u_degree;
    const int q = rec->v_degree;
    const double *U = rec->u_knots;
    const double *V = rec->v_knots;
    const int nU = rec->num_of_u_knots;
    const int nV = rec->num_of_v_knots;
    // u is checked before v, and neither is changed when one fails.
    double cu = u;
    double cv = v;
    if (int status = bsp__EvalParm(flags, &cu, U[p], U[nU - p - 1], rec->u_bounds))
        return status;
    if (int status = bsp__EvalParm(flags, &cv, V[q], V[nV - q - 1], rec->v_bounds))
        return status;
    if (order > 1)
        return gdx__EvalNurbSurfDerivs(flags, rec, order, cu, cv, out);
    const int uspan = gdx__UpdateSpanBasis(&ev->u, U, nU, p + 1, cu, (flags & GDX_LEFT_U) != 0);
    const int vspan = gdx__UpdateSpanBasis(&ev->v, V, nV, q + 1, cv, (flags & GDX_LEFT_V) != 0);
    const gdx_SpanSteps us{&ev->u};
    const gdx_SpanSteps vs{&ev->v};
    if (order == 0)
        gdx__SurfLowKernel<false>(rec, us, uspan, vs, vspan, cu, cv, out);
    else
        gdx__SurfLowKernel<true>(rec, us, uspan, vs, vspan, cu, cv, out);
    return 0;
}
