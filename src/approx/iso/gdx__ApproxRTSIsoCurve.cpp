// gdx__ApproxRTSIsoCurve - one iso curve of a rectangular trimmed surface: the request is
// mapped into the trim rectangle and drawn on the base surface.
#include <algorithm>

#include "gcv.h"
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

// Reverses the points (and their parameters) from index first to the end.
void reverse_tail(gdx_ApproxWorkspace *ws, int first);

// The normalised parameter over [a, b] of the rectangle of the base parameter x; on a
// closed direction a period is added or taken away when that brings x into it.
double rect_unit(double x, double a, double b, int closed, double period)
{
    auto unit = [&](double y) { return (y - a) / (b - a); };
    double t = unit(x);
    if (closed && (t < 0.0 || t > 1.0))
        for (double y : {x + period, x - period})
            if (const double c = unit(y); c >= 0.0 && c <= 1.0)
                t = c;
    return t;
}

// Whether the piece of the base runs along the base's v in its u: cylinders, cones and
// spheres (under any offsets).
bool exchanged_piece(db_ptr base)
{
    for (int depth = 0; depth < 1024; ++depth) {
        const int type = gdx_TypeCode(mda_GetEntityTF(base));
        if (type == GDX_CYLINDER || type == GDX_CONE || type == GDX_SPHERE)
            return true;
        if (type != GDX_OFFSET_SURF)
            return false;
        void *rec = nullptr;
        if (mda_Lock(0, base, &rec) != 0)
            return false;
        const db_ptr next = static_cast<const gdx_offset_surf *>(rec)->surface;
        mda_Unlock(0, base);
        base = next;
    }
    return false;
}

// The iso curve drawn on the piece of the base over the trim rectangle (made
// stand-alone, deleted afterwards), for bases without a trimmed worker. The request in
// base parameters becomes one in the trimmed surface's normalised parameters, which are
// the piece's, with the directions exchanged (and one of them turned) for a piece that
// runs along the base's v in its u; parameters are stored in the trimmed surface's
// normalised parameters.
int through_piece(const gdx_rect_trim_surf *rec, const double rect[4], int direction, double value, double start,
                  double end)
{
    int u_closed = 0, v_closed = 0;
    if (int status = gdx_IsSurfaceClosed(0, rec->surface, &u_closed, &v_closed))
        return status;
    gdx_SurfRange range;
    if (int status = gdx_GetSurfaceRange(0, rec->surface, range))
        return status;
    const double *fixed = direction != 0 ? rect + 2 : rect;
    const double *running = direction != 0 ? rect : rect + 2;
    const int fixed_closed = direction != 0 ? v_closed : u_closed, running_closed = direction != 0 ? u_closed : v_closed;
    const double fixed_period = direction != 0 ? range[3] - range[2] : range[1] - range[0];
    const double running_period = direction != 0 ? range[1] - range[0] : range[3] - range[2];
    // The request over the trimmed surface's unit square: (a, b) = (u, v).
    const double f = rect_unit(value, fixed[0], fixed[1], fixed_closed, fixed_period);
    const double r0 = rect_unit(start, running[0], running[1], running_closed, running_period);
    const double r1 = rect_unit(end, running[0], running[1], running_closed, running_period);

    const db_ptr self = rec->header.self;
    int reparametrized = 1;
    db_ptr piece = MDA_NULL_PTR;
    if (int status = gdx_ConvertRTSToSurface(0, self, mda_PtrModel(self), 10.0 * gdx_Tolerances->MODEL_SPACE_PNT_TOL,
                                             &reparametrized, &piece))
        return status;
    // Such a piece at (s, t) is the trimmed surface at (t, 1 - s) when both senses agree,
    // at (1 - t, s) when they differ.
    const bool exchanged = exchanged_piece(rec->surface);
    const bool agree = (rec->u_sense != 0) == (rec->v_sense != 0);
    int piece_direction = direction;
    double pf = f, p0 = r0, p1 = r1;
    if (exchanged) {
        piece_direction = direction != 0 ? 0 : 1;
        if (direction == 0) { // a fixed: t = a or 1 - a; s runs with b
            pf = agree ? f : 1.0 - f;
            p0 = agree ? 1.0 - r0 : r0;
            p1 = agree ? 1.0 - r1 : r1;
        } else { // b fixed: s = 1 - b or b; t runs with a
            pf = agree ? 1.0 - f : f;
            p0 = agree ? r0 : 1.0 - r0;
            p1 = agree ? r1 : 1.0 - r1;
        }
    }
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    const int first = ws->num_points;
    const bool backwards = p0 > p1;
    int status = gdx__ApproxSurfIsoCurve(GDX_NORMALISED, piece, piece_direction, pf, backwards ? p1 : p0,
                                         backwards ? p0 : p1);
    if (status == 0 && backwards)
        reverse_tail(ws, first);
    if (status == 0 && exchanged && ws->parms != nullptr && ws->point_type == GDX_POINTS_AND_PARMS)
        for (int i = first; i < ws->num_points; ++i) {
            const double s = ws->parms[i][0], t = ws->parms[i][1];
            ws->parms[i][0] = agree ? t : 1.0 - t;
            ws->parms[i][1] = agree ? 1.0 - s : s;
        }
    if (gdx_DeleteEntityTree(0, piece) != 0 && status == 0)
        status = mda_CleanupError("gdx__ApproxRTSIsoCurve", __LINE__);
    return status;
}

int by_base_type(const gdx_rect_trim_surf *rec, const void *base, const double rect[4], int direction, double value,
                 double start, double end)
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
        return through_piece(rec, rect, direction, value, start, end);
    case GDX_RECT_TRIM_SURF:
        // A trimmed surface has no sub-surface of its own.
        return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    }
}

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
    const int status = by_base_type(rec, base, rect, direction, value, start, end);
    if (status == 0 && swapped)
        reverse_tail(ws, first);
    return lock.Release(status);
}
