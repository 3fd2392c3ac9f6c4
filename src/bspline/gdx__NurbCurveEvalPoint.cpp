// gdx__NurbCurveEvalPoint - the point of a NURB curve through its per-span evaluator.
#include "bsp_private.h"

int gdx__NurbCurveEvalPoint(gdx_NurbCurveEval *ev, int flags, double t, double point[3])
{
    if (point == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return gdx__NurbCurveEvalDerivs(ev, flags, t, 0, reinterpret_cast<gdx_CurveDerivs>(point));
}
