// gdx__SphereSurfPoint - the point of a sphere at (u, v): its evaluator at order 0.
#include "gdx_swept_private.h"

int gdx__SphereSurfPoint(int flags, const gdx_sphere *rec, double u, double v, double point[3])
{
    return gdx__PointByEvaluator(gdx__EvalSphere, flags, rec, u, v, point);
}
