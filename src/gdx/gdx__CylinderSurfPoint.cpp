// gdx__CylinderSurfPoint - the point of a cylinder at (u, v): its evaluator at order 0.
#include "gdx_swept_private.h"

int gdx__CylinderSurfPoint(int flags, const gdx_cylinder *rec, double u, double v, double point[3])
{
    return gdx__PointByEvaluator(gdx__EvalCylinder, flags, rec, u, v, point);
}
