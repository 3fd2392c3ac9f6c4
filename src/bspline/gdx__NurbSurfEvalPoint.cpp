// gdx__NurbSurfEvalPoint - the point of a NURB surface through its per-span evaluator.
#include "bsp_private.h"

int gdx__NurbSurfEvalPoint(gdx_NurbSurfEval *ev, int flags, double u, double v, double point[3])
{
    if (point == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return gdx__NurbSurfEvalDerivs(ev, flags, u, v, 0, reinterpret_cast<gdx_SurfDerivs>(point));
}
