// gdx__PlaneSurfPoint - the point of a plane at (u, v): its evaluator at order 0.
#include "gdx_swept_private.h"

int gdx__PlaneSurfPoint(int flags, const gdx_plane *rec, double u, double v, double point[3])
{
    return gdx__PointByEvaluator(gdx__EvalPlane, flags, rec, u, v, point);
}
