// gdx__ConeSurfPoint - the point of a cone at (u, v): its evaluator at order 0.
#include "gdx_swept_private.h"

int gdx__ConeSurfPoint(int flags, const gdx_cone *rec, double u, double v, double point[3])
{
    return gdx__PointByEvaluator(gdx__EvalCone, flags, rec, u, v, point);
}
