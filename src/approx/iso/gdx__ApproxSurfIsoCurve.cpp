// gdx__ApproxSurfIsoCurve - one iso-parameter curve of any surface into the current
// approximation workspace: the dispatcher over the surface types.
#include "gdx_approx_private.h"
#include "gdx_iso_private.h"
#include "mda_lock.h"

namespace {
// The type tag decides which record struct rec is cast to, so each case must pair its tag with the
// matching struct. Flags, value, start and end go through untouched, which leaves the meaning of
// GDX_NORMALISED to each worker, and the worker's code comes back unchanged.
int by_type(int flags, const void *rec, int direction, double value, double start, double end)
{
    switch (gdx_RecordType(rec)) {
    case GDX_NURB_SURF:
        return gdx__ApproxNurbSurfIso(flags, static_cast<const gdx_nurb_surf *>(rec), direction, value, start, end);
    case GDX_SPLINE_SURF:
        return gdx__ApproxSplineSurfIso(flags, static_cast<const gdx_spline_surf *>(rec), direction, value, start,
                                        end);
    case GDX_RULED_SURF:
        return gdx__ApproxRuledSurfIsoCurve(flags, static_cast<const gdx_ruled_surf *>(rec), direction, value, start,
                                            end);
    case GDX_REV_SURF:
        return gdx__ApproxRevSurfIsoCurve(flags, static_cast<const gdx_rev_surf *>(rec), direction, value, start,
                                          end);
    case GDX_EXT_SURF:
        return gdx__ApproxExtSurfIsoCurve(flags, static_cast<const gdx_ext_surf *>(rec), direction, value, start,
                                          end);
    case GDX_PLANE:
        return gdx__ApproxPlaneIsoCurve(flags, static_cast<const gdx_plane *>(rec), direction, value, start, end);
    case GDX_CYLINDER:
        return gdx__ApproxCylinderIsoCurve(flags, static_cast<const gdx_cylinder *>(rec), direction, value, start,
                                           end);
    case GDX_CONE:
        return gdx__ApproxConeIsoCurve(flags, static_cast<const gdx_cone *>(rec), direction, value, start, end);
    case GDX_SPHERE:
        return gdx__ApproxSphereIsoCurve(flags, static_cast<const gdx_sphere *>(rec), direction, value, start, end);
    case GDX_TORUS:
        return gdx__ApproxTorusIsoCurve(flags, static_cast<const gdx_torus *>(rec), direction, value, start, end);
    case GDX_OFFSET_SURF:
        return gdx__ApproxOffsetSurfIsoCurve(flags, static_cast<const gdx_offset_surf *>(rec), direction, value, start,
                                             end);
    case GDX_RECT_TRIM_SURF:
        return gdx__ApproxRTSIsoCurve(flags, static_cast<const gdx_rect_trim_surf *>(rec), direction, value, start,
                                      end);
    default:
        // A record that is not a surface ends here before a point is written.
        return mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    }
}
} // namespace

int gdx__ApproxSurfIsoCurve(int flags, db_ptr surface, int direction, double value, double start, double end)
{
    void *rec = nullptr;
    mda_LockGuard lock;
    // A failed lock returns its code directly; from here on every return passes its code through
    // lock.Release.
    if (int status = lock.Lock(0, surface, &rec))
        return status;
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (ws == nullptr)
        return lock.Release(mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR));
    // The new chain starts behind the points already present: with 40 points stored, its first
    // point gets index 40. This must come before the worker runs, because the workers append and
    // raise num_points as they go.
    ws->chain_start = ws->num_points;
    // Every worker reads the same two directions: 0 fixes u, any other value v.
    const int dir = direction != 0 ? 1 : 0;
    // The worker runs as the argument of Release, so it has finished reading rec before the lock
    // is given up.
    return lock.Release(by_type(flags, rec, dir, value, start, end));
}
