// gdx__NurbSurfEvalPoint - the point of a NURB surface through its per-span evaluator.
#include "bsp_private.h"

int gdx__NurbSurfEvalPoint(gdx_NurbSurfEval *ev, int flags, double u, double v, double point[3])
{
    if (ev == nullptr || ev->rec == nullptr || point == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (int status = bsp__EvalUV(flags, &u, &v, ev->domain, ev->rec->u_bounds, ev->rec->v_bounds))
        return status;
    // Order 0 writes the first entry of the table only.
    bsp__SurfEvalLow<false>(ev, flags, u, v, reinterpret_cast<gdx_SurfDerivs>(point));
    return 0;
}
