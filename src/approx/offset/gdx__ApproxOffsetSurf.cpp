// gdx__ApproxOffsetSurf - the iso-line net of an offset surface, dispatched on the type
// of its base: offsets of offsets add their distances, an offset sphere or torus is the
// sphere or torus of the changed radius, the other bases have nets of their own.
#include "gdx_approx_private.h"
#include "mda_lock.h"

namespace {
// The nets of the bases that every offset (of an offset) may have.
int by_base(const void *base, double d, bool *handled)
{
    *handled = true;
    switch (gdx_RecordType(base)) {
    case GDX_NURB_SURF:
        return gdx__ApproxOffsetNurbSurf(0, static_cast<const gdx_nurb_surf *>(base), d);
    case GDX_SPLINE_SURF:
        return gdx__ApproxOffsetSplineSurf(0, static_cast<const gdx_spline_surf *>(base), d);
    case GDX_RULED_SURF:
        return gdx__ApproxOffsetRuledSurf(0, static_cast<const gdx_ruled_surf *>(base), d);
    case GDX_REV_SURF:
        return gdx__ApproxOffsetRevSurf(0, static_cast<const gdx_rev_surf *>(base), d);
    case GDX_EXT_SURF:
        return gdx__ApproxOffsetExtSurf(0, static_cast<const gdx_ext_surf *>(base), d);
    case GDX_PLANE:
        return gdx__ApproxOffsetPlane(0, static_cast<const gdx_plane *>(base), d);
    case GDX_OFFSET_SURF:
        return gdx__ApproxOffsetOffsetSurf(0, static_cast<const gdx_offset_surf *>(base), d);
    default:
        *handled = false;
        return 0;
    }
}

// The sphere or torus of radius r + d drawn from a copy of the record, so that the base
// itself is never changed; a radius that the offset makes zero or negative is refused.
template <class Rec> int changed_radius(int flags, const Rec *rec, double Rec::*radius, double d)
{
    Rec copy = *rec;
    copy.*radius += d;
    if (!(copy.*radius > 0.0))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return gdx__ApproxSurface(flags, &copy);
}
} // namespace

int gdx__ApproxOffsetTorus(int flags, const gdx_torus *rec, double d)
{
    return changed_radius(flags, rec, &gdx_torus::min_radius, d);
}

int gdx__ApproxOffsetSphere(int flags, const gdx_sphere *rec, double d)
{
    return changed_radius(flags, rec, &gdx_sphere::radius, d);
}

int gdx__ApproxOffsetOffsetSurf(int flags, const gdx_offset_surf *inner, double d)
{
    (void)flags;
    void *base = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, inner->surface, &base))
        return status;
    bool handled = false;
    const int status = by_base(base, d + inner->off_distance, &handled);
    // A sphere or torus below two offsets, and the bases without offset nets.
    if (!handled)
        return lock.Release(mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR));
    return lock.Release(status);
}

int gdx__ApproxOffsetSurf(int flags, const gdx_offset_surf *rec)
{
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (ws == nullptr)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (ws->settings != nullptr && ws->settings->mesh_flag == 1)
        return gdx__ApproxOffsetSurfMesh(flags, rec);
    void *base = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, rec->surface, &base))
        return status;
    const double d = rec->off_distance;
    bool handled = false;
    int status = by_base(base, d, &handled);
    if (!handled) {
        switch (gdx_RecordType(base)) {
        case GDX_SPHERE:
            status = gdx__ApproxOffsetSphere(flags, static_cast<const gdx_sphere *>(base), d);
            break;
        case GDX_TORUS:
            status = gdx__ApproxOffsetTorus(flags, static_cast<const gdx_torus *>(base), d);
            break;
        default: // cone, cylinder, rectangular trimmed surface
            status = mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
            break;
        }
    }
    return lock.Release(status);
}
