// gdx__RuledSurfPoint - the point of a ruled surface at (u, v): its evaluator at order 0.
#include "gdx_swept_private.h"

int gdx__RuledSurfPoint(int flags, const gdx_ruled_surf *rec, double u, double v, double point[3])
{
    return gdx__PointByEvaluator(gdx__EvalRuledSurf, flags, rec, u, v, point);
}
