// gdx__NurbSurfEvalDerivs - the partial derivatives of a NURB surface through its
// per-span evaluator.
#include "bsp_private.h"

// Sends orders 0 and 1 to the per-span evaluator and higher orders to the general record
// evaluation, after one shared parameter check.
int gdx__NurbSurfEvalDerivs(gdx_NurbSurfEval *ev, int flags, double u, double v, int order, gdx_SurfDerivs out)
{
    if (ev == nullptr || ev->rec == nullptr || out == nullptr || order < 0 || order > GDX_MAX_SURF_ORDER)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const gdx_nurb_surf *rec = ev->rec;
    // u and v go by address, so the evaluations below use whatever values this call leaves in
    // them.
    if (int status = bsp__EvalUV(flags, &u, &v, ev->domain, rec->u_bounds, rec->v_bounds))
        return status;
    // From order 2 on, ev supplies only its record and domain.
    if (order > 1)
        return gdx__EvalNurbSurfDerivs(flags, rec, order, u, v, out);
    if (order == 0)
        bsp__SurfEvalLow<false>(ev, flags, u, v, out);
    else
        bsp__SurfEvalLow<true>(ev, flags, u, v, out);
    return 0;
}
