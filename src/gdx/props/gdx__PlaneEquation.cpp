// gdx__PlaneEquation - the equation normal . x = d of a plane entity.
#include "gdx_props_private.h"

int gdx__PlaneEquation(int, const gdx_plane *rec, mth_Plane *out)
{
    std::memcpy(out->normal, rec->axis_vec, sizeof out->normal);
    // The foot of the centre on the line through the origin along the axis lies at the
    // plane's signed offset, so axis . foot = axis . centre (0 for a zero axis).
    out->d = mth_Dot(3, rec->axis_vec, rec->center);
    return 0;
}
