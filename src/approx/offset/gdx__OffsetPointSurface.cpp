// gdx__OffsetPointSurface - the offset point of a base surface record by its type.
#include "gdx_approx_private.h"
#include "gdx_offset_private.h"

// Chooses the point routine by the record type and returns its status unchanged. It takes no lock
// itself, so surface must already be a readable record, not a handle.
int gdx__OffsetPointSurface(int flags, const void *surface, double d, double u, double v, double point[3])
{
    switch (gdx_RecordType(surface)) {
    case GDX_NURB_SURF:
        // The limit variant still finds a normal at a pole, where the cross product of the unit
        // partials vanishes.
        return gdx__OffsetPointNurbLimit(flags, static_cast<const gdx_nurb_surf *>(surface), d, u, v, point);
    case GDX_SPLINE_SURF:
        return gdx__OffsetPointSplineSurf(flags, static_cast<const gdx_spline_surf *>(surface), d, u, v, point);
    case GDX_RULED_SURF:
        return gdx__OffsetPointRuledSurf(flags, static_cast<const gdx_ruled_surf *>(surface), d, u, v, point);
    case GDX_REV_SURF:
        return gdx__OffsetPointRevSurf(flags, static_cast<const gdx_rev_surf *>(surface), d, u, v, point);
    case GDX_EXT_SURF:
        return gdx__OffsetPointExtSurf(flags, static_cast<const gdx_ext_surf *>(surface), d, u, v, point);
    case GDX_PLANE:
        return gdx__OffsetPointPlane(flags, static_cast<const gdx_plane *>(surface), d, u, v, point);
    // d goes on without this record's off_distance added; the callee gets the record along with
    // it.
    case GDX_OFFSET_SURF:
        return gdx__OffsetPointOffsetSurf(flags, static_cast<const gdx_offset_surf *>(surface), d, u, v, point);
    // Spheres, tori, cones and cylinders end here, with point left unwritten.
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    }
}
