// gdx__OffsetPointRevSurf - the offset point of a revolved surface base.
#include "gdx_offset_private.h"

int gdx__OffsetPointRevSurf(int flags, const gdx_rev_surf *rec, double d, double u, double v, double point[3])
{
    return gdx__OffsetPointByEvaluator(gdx__EvalRevSurf, GDX__OFFSET_PLAIN, flags, rec, d, u, v, point);
}
