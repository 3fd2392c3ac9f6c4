// gdx__OffsetPointTorus - the offset point of a torus base.
#include "gdx_offset_private.h"

int gdx__OffsetPointTorus(int flags, const gdx_torus *rec, double d, double u, double v, double point[3])
{
    return gdx__OffsetPointByEvaluator(gdx__EvalTorus, GDX__OFFSET_ANALYTIC, flags, rec, d, u, v, point);
}
