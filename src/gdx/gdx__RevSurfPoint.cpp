// gdx__RevSurfPoint - the point of a revolved surface at (u, v): its evaluator at order 0.
#include "gdx_swept_private.h"

int gdx__RevSurfPoint(int flags, const gdx_rev_surf *rec, double u, double v, double point[3])
{
    return gdx__PointByEvaluator(gdx__EvalRevSurf, flags, rec, u, v, point);
}
