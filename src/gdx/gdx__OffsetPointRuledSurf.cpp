// gdx__OffsetPointRuledSurf - the offset point of a ruled surface base.
#include "gdx_offset_private.h"

int gdx__OffsetPointRuledSurf(int flags, const gdx_ruled_surf *rec, double d, double u, double v, double point[3])
{
    return gdx__OffsetPointByEvaluator(gdx__EvalRuledSurf, GDX__OFFSET_UNIT_PARTIALS, flags, rec, d, u, v, point);
}
