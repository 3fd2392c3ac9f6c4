// gdx__OffsetSurfPoint - the point of an offset surface: the parameters are checked
// against the base's range, then the offset point of the base's type is computed on the
// locked base.
#include "gdx_eval_private.h"
#include "gdx_offset_private.h"
#include "mda_lock.h"

namespace {

// Computes a point of an offset surface by working on its base surface. The entry point checks the
// parameters against the range of the base, locks the base record, and hands it to a switch on the
// record type that calls the matching offset function. The lock is held during that call and
// released afterwards, with the status passed through the release.
int offset_point_by_type(int flags, const void *base, double d, double u, double v, double point[3])
{
    switch (gdx_RecordType(base)) {
    case GDX_NURB_SURF:
        return gdx__OffsetPointNurbSurf(flags, static_cast<const gdx_nurb_surf *>(base), d, u, v, point);
    case GDX_SPLINE_SURF:
        return gdx__OffsetPointSplineSurf(flags, static_cast<const gdx_spline_surf *>(base), d, u, v, point);
    case GDX_RULED_SURF:
        return gdx__OffsetPointRuledSurf(flags, static_cast<const gdx_ruled_surf *>(base), d, u, v, point);
    case GDX_REV_SURF:
        return gdx__OffsetPointRevSurf(flags, static_cast<const gdx_rev_surf *>(base), d, u, v, point);
    case GDX_EXT_SURF:
        return gdx__OffsetPointExtSurf(flags, static_cast<const gdx_ext_surf *>(base), d, u, v, point);
    case GDX_PLANE:
        return gdx__OffsetPointPlane(flags, static_cast<const gdx_plane *>(base), d, u, v, point);
    case GDX_CYLINDER:
        return gdx__OffsetPointCylinder(flags, static_cast<const gdx_cylinder *>(base), d, u, v, point);
    case GDX_CONE:
        return gdx__OffsetPointCone(flags, static_cast<const gdx_cone *>(base), d, u, v, point);
    case GDX_SPHERE:
        return gdx__OffsetPointSphere(flags, static_cast<const gdx_sphere *>(base), d, u, v, point);
    case GDX_TORUS:
        return gdx__OffsetPointTorus(flags, static_cast<const gdx_torus *>(base), d, u, v, point);
    case GDX_OFFSET_SURF:
        return gdx__OffsetPointOffsetSurf(flags, static_cast<const gdx_offset_surf *>(base), d, u, v, point);
    default: // a rectangular trimmed surface included
        return mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    }
}

} // namespace

// The distance is signed: a base point (1, 1, 0) with unit normal (0, 0, 1) and distance -2 gives
// (1, 1, -2).
int gdx__OffsetSurfPoint(int flags, const gdx_offset_surf *rec, double u, double v, double point[3])
{
    if (rec == nullptr || point == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gdx_SurfRange range;
    if (int status = gdx_GetSurfaceRange(0, rec->surface, range))
        return status;
    // Both parameters go in by address, so the offset function receives whatever values the check
    // leaves in them.
    if (int status = gdx__CheckUV(flags, &u, &v, range[0], range[1], range[2], range[3]))
        return status;

    void *base = nullptr;
    mda_LockGuard lock;
    // Locking comes after the range and parameter checks, so their early returns have no lock to
    // give back.
    if (int status = lock.Lock(0, rec->surface, &base))
        return status;
    // The argument is evaluated before Release runs, so the base is still locked while its fields
    // are read.
    return lock.Release(offset_point_by_type(flags, base, rec->off_distance, u, v, point));
}
