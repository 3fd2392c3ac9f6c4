// gdx__SurfParmToRevAngle - the angle about the axis of a surface of revolution at a
// value of its angular parameter.
#include "gdx.h"
#include "topology_private.h"

int gdx__SurfParmToRevAngle(int flags, double parameter, db_ptr surface, const double axis_pnt[3],
                            const double axis_dir[3], int flag, double *angle)
{
    switch (gdx_TypeCode(mda_GetEntityTF(surface))) {
    case GDX_REV_SURF: {
        // The angular parameter is the angle itself, counted from the start of the sweep,
        // where the seam lies.
        gdx_SurfRange sr;
        if (int status = gdx_GetSurfaceRange(0, surface, sr))
            return status;
        *angle = parameter - (flag == 1 ? sr[2] : sr[0]);
        return 0;
    }
    case GDX_CYLINDER:
    case GDX_CONE:
    case GDX_SPHERE:
    case GDX_TORUS:
        *angle = parameter;
        return 0;
    case GDX_NURB_SURF:
    case GDX_SPLINE_SURF:
    case GDX_RULED_SURF:
    case GDX_EXT_SURF:
    case GDX_OFFSET_SURF:
    case GDX_RECT_TRIM_SURF:
        return gdx__RevAnglePointOnCurve(flags, parameter, surface, axis_pnt, axis_dir, flag, angle);
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    }
}
