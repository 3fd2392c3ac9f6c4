// gdx__EvalSurfPointByType - the point of a locked surface record, by its type.
#include "gdx.h"

// Sends a surface record to the point function of its own type and returns that function's status
// unchanged. The type tag read from the record picks the cast, so the tag and the real layout must
// agree. Flags, u and v pass through untouched, which leaves parameter checks and the mapping of
// normalised values to each target. The closed tests call it repeatedly to compare points at
// opposite ends of a direction.
int gdx__EvalSurfPointByType(int flags, const void *record, double u, double v, double point[3])
{
    if (record == nullptr || point == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // The null test has to come first, because the tag is read through the record pointer.
    const int type = gdx_RecordType(record);
    switch (type) {
    case GDX_NURB_SURF:
        return gdx__NurbSurfPoint(flags, static_cast<const gdx_nurb_surf *>(record), u, v, point);
    case GDX_SPLINE_SURF:
        return gdx__SplineSurfPoint(flags, static_cast<const gdx_spline_surf *>(record), u, v, point);
    case GDX_RULED_SURF:
        return gdx__RuledSurfPoint(flags, static_cast<const gdx_ruled_surf *>(record), u, v, point);
    case GDX_REV_SURF:
        return gdx__RevSurfPoint(flags, static_cast<const gdx_rev_surf *>(record), u, v, point);
    case GDX_EXT_SURF:
        return gdx__ExtSurfPoint(flags, static_cast<const gdx_ext_surf *>(record), u, v, point);
    case GDX_PLANE:
        return gdx__PlaneSurfPoint(flags, static_cast<const gdx_plane *>(record), u, v, point);
    case GDX_CYLINDER:
        return gdx__CylinderSurfPoint(flags, static_cast<const gdx_cylinder *>(record), u, v, point);
    case GDX_CONE:
        return gdx__ConeSurfPoint(flags, static_cast<const gdx_cone *>(record), u, v, point);
    case GDX_SPHERE:
        return gdx__SphereSurfPoint(flags, static_cast<const gdx_sphere *>(record), u, v, point);
    case GDX_TORUS:
        return gdx__TorusSurfPoint(flags, static_cast<const gdx_torus *>(record), u, v, point);
    case GDX_OFFSET_SURF:
        return gdx__OffsetSurfPoint(flags, static_cast<const gdx_offset_surf *>(record), u, v, point);
    case GDX_RECT_TRIM_SURF:
        return gdx__EvalRectTrimSurfPoint(flags, static_cast<const gdx_rect_trim_surf *>(record), u, v, point);
    // A tag with no case here ends in an error, and point is left unwritten.
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    }
}
