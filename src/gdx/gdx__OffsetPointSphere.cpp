// gdx__OffsetPointSphere - the offset point of a sphere base.
#include "gdx_offset_private.h"

int gdx__OffsetPointSphere(int flags, const gdx_sphere *rec, double d, double u, double v, double point[3])
{
    return gdx__OffsetPointByEvaluator(gdx__EvalSphere, GDX__OFFSET_ANALYTIC, flags, rec, d, u, v, point);
}
