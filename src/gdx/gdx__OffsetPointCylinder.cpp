// gdx__OffsetPointCylinder - the offset point of a cylinder base.
#include "gdx_offset_private.h"

int gdx__OffsetPointCylinder(int flags, const gdx_cylinder *rec, double d, double u, double v, double point[3])
{
    return gdx__OffsetPointByEvaluator(gdx__EvalCylinder, GDX__OFFSET_ANALYTIC, flags, rec, d, u, v, point);
}
