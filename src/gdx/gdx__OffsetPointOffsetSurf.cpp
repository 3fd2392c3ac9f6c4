// gdx__OffsetPointOffsetSurf - the offset point of an offset surface base.
#include "gdx_offset_private.h"

int gdx__OffsetPointOffsetSurf(int flags, const gdx_offset_surf *rec, double d, double u, double v, double point[3])
{
    return gdx__OffsetPointByEvaluator(gdx__EvalOffsetSurfDerivs, GDX__OFFSET_PLAIN, flags, rec, d, u, v, point);
}
