// gdx__OffsetPointPlane - the offset point of a plane base.
#include "gdx_offset_private.h"

int gdx__OffsetPointPlane(int flags, const gdx_plane *rec, double d, double u, double v, double point[3])
{
    return gdx__OffsetPointByEvaluator(gdx__EvalPlane, GDX__OFFSET_ANALYTIC, flags, rec, d, u, v, point);
}
