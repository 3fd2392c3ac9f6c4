// gdx__TorusSurfPoint - the point of a torus at (u, v): its evaluator at order 0.
#include "gdx_swept_private.h"

int gdx__TorusSurfPoint(int flags, const gdx_torus *rec, double u, double v, double point[3])
{
    return gdx__PointByEvaluator(gdx__EvalTorus, flags, rec, u, v, point);
}
