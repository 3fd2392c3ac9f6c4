// gdx_GetSurfaceNumSegs - the number of segments of a surface record in u and in v, by its
// type.
#include "gdx_props_private.h"
#include "mda_lock.h"

namespace {
constexpr const char *kSourceName = "gdx_GetSurfaceNumSegs";
// A fixed number given to Release instead of __LINE__, shared by both helpers below.
constexpr int kUnlockLine = 296;

// Leads from a curve's handle to gdx_GetCurveNumSegs, which wants a record. Counting has to finish
// before Release, because the record is held only under the lock.
int CountCurve(db_ptr curve, int *count)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, curve, &record))
        return status;
    const int status = gdx_GetCurveNumSegs(0, record, count);
    return lock.Release(status, 0, kSourceName, kUnlockLine);
}

// The same step for a surface. It calls gdx_GetSurfaceNumSegs again, so an offset of a trimmed
// surface resolves one level at a time, with the outer lock still held.
int CountSurface(db_ptr surface, int *u_count, int *v_count)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, surface, &record))
        return status;
    const int status = gdx_GetSurfaceNumSegs(0, record, u_count, v_count);
    return lock.Release(status, 0, kSourceName, kUnlockLine);
}
} // namespace

// Like its curve counterpart, works on a record the caller has locked. Both counts are zeroed
// first, and the types that need several steps gather their numbers in locals before writing
// either one.
int gdx_GetSurfaceNumSegs(int, const void *record, int *u_count, int *v_count)
{
    *u_count = 0;
    *v_count = 0;
    if (record == nullptr)
        return mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    switch (gdx_RecordType(record)) {
    case GDX_NURB_SURF: {
        const auto *rec = static_cast<const gdx_nurb_surf *>(record);
        // Without these locals a failure in v would leave u filled in beside a v of 0.
        int u = 1, v = 1;
        if (int status = gdx__KnotSpanCount(rec->num_of_u_knots, rec->u_knots, rec->u_bounds[0], rec->u_bounds[1], &u))
            return status;
        if (int status = gdx__KnotSpanCount(rec->num_of_v_knots, rec->v_knots, rec->v_bounds[0], rec->v_bounds[1], &v))
            return status;
        *u_count = u;
        *v_count = v;
        return 0;
    }
    case GDX_SPLINE_SURF: {
        const auto *rec = static_cast<const gdx_spline_surf *>(record);
        *u_count = rec->nusegs;
        *v_count = rec->nvsegs;
        return 0;
    }
    case GDX_RULED_SURF: {
        const auto *rec = static_cast<const gdx_ruled_surf *>(record);
        // Rails with 3 and 5 segments give 5: the larger count, not the sum and not the number of
        // distinct breaks along the two.
        int a = 0, b = 0;
        if (int status = CountCurve(rec->first_curve, &a))
            return status;
        if (int status = CountCurve(rec->second_curve, &b))
            return status;
        *u_count = a > b ? a : b;
        *v_count = 1;
        return 0;
    }
    case GDX_REV_SURF: {
        const auto *rec = static_cast<const gdx_rev_surf *>(record);
        // u takes the segments of the generating curve; v counts quarters of the angle between
        // start_angle and end_angle.
        int u = 0;
        if (int status = CountCurve(rec->gen_curve, &u))
            return status;
        *u_count = u;
        *v_count = gdx__QuarterCount(rec->end_angle - rec->start_angle);
        return 0;
    }
    case GDX_EXT_SURF: {
        // The generating curve sets u alone, as the straight direction is a single segment.
        int u = 0;
        if (int status = CountCurve(static_cast<const gdx_ext_surf *>(record)->gen_curve, &u))
            return status;
        *u_count = u;
        *v_count = 1;
        return 0;
    }
    case GDX_PLANE:
        *u_count = 1;
        *v_count = 1;
        return 0;
    // A full circle in u is taken as four quarters. The record's own range is not read, so the
    // count is fixed by the type.
    case GDX_CYLINDER:
    case GDX_CONE:
        *u_count = 4;
        *v_count = 1;
        return 0;
    // Four quarters in both directions, again fixed by the type.
    case GDX_SPHERE:
    case GDX_TORUS:
        *u_count = 4;
        *v_count = 4;
        return 0;
    case GDX_OFFSET_SURF:
        return CountSurface(static_cast<const gdx_offset_surf *>(record)->surface, u_count, v_count);
    case GDX_RECT_TRIM_SURF:
        // The limits of the trim are not applied: a small patch of a sphere still gives 4 by 4.
        return CountSurface(static_cast<const gdx_rect_trim_surf *>(record)->surface, u_count, v_count);
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    }
}
