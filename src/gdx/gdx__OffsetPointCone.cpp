// gdx__OffsetPointCone - the offset point of a cone base.
#include "gdx_offset_private.h"

int gdx__OffsetPointCone(int flags, const gdx_cone *rec, double d, double u, double v, double point[3])
{
    return gdx__OffsetPointByEvaluator(gdx__EvalCone, GDX__OFFSET_ANALYTIC, flags, rec, d, u, v, point);
}
