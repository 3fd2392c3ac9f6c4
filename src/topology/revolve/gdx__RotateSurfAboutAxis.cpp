// gdx__RotateSurfAboutAxis - turns a stored surface in place about an axis.
#include "gdx.h"
#include "mth.h"
#include "topology_private.h"

int gdx__RotateSurfAboutAxis(int, const double axis_pnt[3], const double axis_dir[3], double angle, db_ptr surface)
{
    mth_Matrix34 m;
    if (int status = mth_AxisRotation4(0, axis_pnt, axis_dir, angle, m.m))
        return status;
    return gdx_TransformSurface(0, surface, &m);
}
