// gdx__ApproxRTSIsoCurve - one iso curve of a rectangular trimmed surface: the request is
// mapped into the trim rectangle and drawn on the base surface.
#include <algorithm>

#include "gdx_approx_private.h"
#include "gdx_iso_private.h"
#include "mda_lock.h"
#include "mth.h"

namespace {
// The base parameter at trim 1 of one direction. A closed direction whose sense runs
// against the order of its bounds crosses the seam: its end lies a period beyond.
double trim_end(double a, double b, int sense, int closed, double lo, double hi)
{
    if (!closed)
        return b;
    const double period = hi - lo;
    if (sense != 0 && b < a)
        return b + period;
    if (sense == 0 && b > a)
        return b - period;
    return b;
}

// The trim rectangle {u at trim 0, u at trim 1, v at trim 0, v at trim 1} in the
// base's parameters.
int trim_rectangle(const gdx_rect_trim_surf *rec, double rect[4])
{
    int u_closed = 0, v_closed = 0;
    if (int status = gdx_IsSurfaceClosed(0, rec->surface, &u_closed, &v_closed))
        return status;
    gdx_SurfRange range;
    if (int status = gdx_GetSurfaceRange(0, rec->surface, range))
        return status;
    rect[0] = rec->u0;
    rect[1] = trim_end(rec->u0, rec->u1, rec->u_sense, u_closed, range[0], range[1]);
    rect[2] = rec->v0;
    rect[3] = trim_end(rec->v0, rec->v1, rec->v_sense, v_closed, range[2], range[3]);
    return 0;
}

int by_base_type(const void *base, const double rect[4], int direction, double value, double start, double end)
{
    switch (gdx_RecordType(base)) {
    case GDX_EXT_SURF:
        return gdx__ApproxRTSExtSurfIso(0, static_cast<const gdx_ext_surf *>(base), rect, direction, value, start,
                                        end);
    case GDX_PLANE:
        return gdx__ApproxRTSPlaneIso(0, static_cast<const gdx_plane *>(base), rect, direction, value, start, end);
    case GDX_CYLINDER:
        return gdx__ApproxRTSCylinderIso(0, static_cast<const gdx_cylinder *>(base), rect, direction, value, start,
                                         end);
    case GDX_CONE:
        return gdx__ApproxRTSConeIso(0, static_cast<const gdx_cone *>(base), rect, direction, value, start, end);
    case GDX_SPHERE:
        return gdx__ApproxRTSSphereIso(0, static_cast<const gdx_sphere *>(base), rect, direction, value, start, end);
    case GDX_TORUS:
        return gdx__ApproxRTSTorusIso(0, static_cast<const gdx_torus *>(base), rect, direction, value, start, end);
    case GDX_NURB_SURF:
    case GDX_SPLINE_SURF:
    case GDX_RULED_SURF:
    case GDX_REV_SURF:
    case GDX_OFFSET_SURF:
    case GDX_RECT_TRIM_SURF:
        // Trimmed pieces of these bases are drawn through their conversion to a surface of
        // their own, which is not available yet.
        return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    }
}

// Reverses the points (and their parameters) from index first to the end.
void reverse_tail(gdx_ApproxWorkspace *ws, int first)
{
    std::reverse(ws->points + first, ws->points + ws->num_points);
    if (ws->parms != nullptr && ws->point_type == GDX_POINTS_AND_PARMS)
        std::reverse(ws->parms + first, ws->parms + ws->num_points);
}
} // namespace

int gdx__ApproxRTSIsoCurve(int flags, const gdx_rect_trim_surf *rec, int direction, double value, double start,
                           double end)
{
    void *base = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, rec->surface, &base))
        return status;
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (ws == nullptr)
        return lock.Release(mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR));
    double rect[4];
    if (int status = trim_rectangle(rec, rect))
        return lock.Release(status);
    if (flags & GDX_NORMALISED) {
        const double *fixed = direction != 0 ? rect + 2 : rect;
        const double *running = direction != 0 ? rect : rect + 2;
        value = gdx__IsoMapUnit(value, fixed[0], fixed[1]);
        start = gdx__IsoMapUnit(start, running[0], running[1]);
        end = gdx__IsoMapUnit(end, running[0], running[1]);
    }
    ws->chain_start = ws->num_points;
    const int first = ws->num_points;
    // The base workers step upwards; the points are turned back to run from start to end.
    const bool swapped = start > end;
    if (swapped)
        mth_SwapArrays(1, &start, &end);
    const int status = by_base_type(base, rect, direction, value, start, end);
    if (status == 0 && swapped)
        reverse_tail(ws, first);
    return lock.Release(status);
}
