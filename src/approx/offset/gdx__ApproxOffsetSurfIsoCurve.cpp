// gdx__ApproxOffsetSurfIsoCurve - one iso curve of an offset surface, dispatched on the
// type of its base; gdx__ApproxOffOffsetSurfIsoCurve, the same for an offset of an
// offset, with the distances added.
#include "gdx_approx_private.h"
#include "gdx_iso_private.h"
#include "mda_lock.h"

namespace {
// Picks the drawing routine by the record type of base and passes everything else through
// unchanged. d is the whole distance from this base, outer offsets included. An offset base goes
// back through gdx__ApproxOffOffsetSurfIsoCurve, which adds its own distance and calls this again
// one level down.
int by_base(int flags, const void *base, double d, int direction, double value, double start, double end)
{
    switch (gdx_RecordType(base)) {
    case GDX_NURB_SURF:
        return gdx__ApproxOffNurbSurfIsoCurve(flags, static_cast<const gdx_nurb_surf *>(base), d, direction, value,
                                              start, end);
    case GDX_SPLINE_SURF:
        return gdx__ApproxOffSplineSurfIsoCurve(flags, static_cast<const gdx_spline_surf *>(base), d, direction,
                                                value, start, end);
    case GDX_RULED_SURF:
        return gdx__ApproxOffRuledSurfIsoCurve(flags, static_cast<const gdx_ruled_surf *>(base), d, direction, value,
                                               start, end);
    case GDX_REV_SURF:
        return gdx__ApproxOffRevSurfIsoCurve(flags, static_cast<const gdx_rev_surf *>(base), d, direction, value,
                                             start, end);
    case GDX_EXT_SURF:
        return gdx__ApproxOffExtSurfIsoCurve(flags, static_cast<const gdx_ext_surf *>(base), d, direction, value,
                                             start, end);
    case GDX_PLANE:
        return gdx__ApproxOffPlaneIsoCurve(flags, static_cast<const gdx_plane *>(base), d, direction, value, start,
                                           end);
    case GDX_OFFSET_SURF:
        return gdx__ApproxOffOffsetSurfIsoCurve(flags, static_cast<const gdx_offset_surf *>(base), d, direction,
                                                value, start, end);
    // A sphere or torus is refused here even directly below one offset, although
    // gdx__ApproxOffsetSurf draws a net for that case by changing the radius.
    default: // torus, sphere, cone, cylinder, rectangular trimmed surface
        return mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    }
}
} // namespace

// Each level adds its distance on the way down: d = 2 over an inner off_distance of 3 draws the
// base at 5, and -3 over 3 draws it at 0.
int gdx__ApproxOffOffsetSurfIsoCurve(int flags, const gdx_offset_surf *inner, double d, int direction, double value,
                                     double start, double end)
{
    void *base = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, inner->surface, &base))
        return status;
    // The curve is drawn while the argument is evaluated, so before Release runs; base must not be
    // read after it.
    return lock.Release(by_base(flags, base, d + inner->off_distance, direction, value, start, end));
}

int gdx__ApproxOffsetSurfIsoCurve(int flags, const gdx_offset_surf *rec, int direction, double value, double start,
                                  double end)
{
    if (gdx_ApproxWorkspaceStack == nullptr)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    // Starts from 0.0 because the callee adds rec->off_distance itself; passing that distance here
    // would count it twice, 3 becoming 6.
    return gdx__ApproxOffOffsetSurfIsoCurve(flags, rec, 0.0, direction, value, start, end);
}
