// gdx_GetSurfaceDegree - the u and v degrees of a surface, by its type.
#include "gdx_props_private.h"
#include "mda_lock.h"

namespace {
// The larger degree of two rails.
int LargerCurveDegree(db_ptr a, db_ptr b, int *degree)
{
    // Locals hold both degrees, so *degree is written only once both rails have succeeded. Rails
    // of degree 3 and 2 give 3.
    int da = 0, db = 0;
    if (int status = gdx_GetCurveDegree(0, a, &da))
        return status;
    if (int status = gdx_GetCurveDegree(0, b, &db))
        return status;
    *degree = da > db ? da : db;
    return 0;
}
} // namespace

// Expects a record the caller already holds locked. Where a surface is built on curves or on
// another surface, the degree comes from those through their handles. The outputs count only on a
// zero return, since a failure may leave one or both unset.
int gdx__GetSurfRecDegree(int, const void *record, int *u_degree, int *v_degree)
{
    if (record == nullptr)
        return mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    switch (gdx_RecordType(record)) {
    case GDX_NURB_SURF: {
        const auto *rec = static_cast<const gdx_nurb_surf *>(record);
        *u_degree = rec->u_degree;
        *v_degree = rec->v_degree;
        return 0;
    }
    case GDX_SPLINE_SURF: {
        const auto *rec = static_cast<const gdx_spline_surf *>(record);
        *u_degree = rec->u_degree;
        *v_degree = rec->v_degree;
        return 0;
    }
    case GDX_RULED_SURF: {
        const auto *rec = static_cast<const gdx_ruled_surf *>(record);
        // u runs along the rails and v straight from one to the other, hence the fixed 1.
        if (int status = LargerCurveDegree(rec->first_curve, rec->second_curve, u_degree))
            return status;
        *v_degree = 1;
        return 0;
    }
    case GDX_REV_SURF:
        // u follows the generating curve and v the turn, which gets 2 just as an arc does in
        // gdx__GetCurveRecDegree.
        if (int status = gdx_GetCurveDegree(0, static_cast<const gdx_rev_surf *>(record)->gen_curve, u_degree))
            return status;
        *v_degree = 2;
        return 0;
    case GDX_EXT_SURF:
        if (int status = gdx_GetCurveDegree(0, static_cast<const gdx_ext_surf *>(record)->gen_curve, u_degree))
            return status;
        *v_degree = 1;
        return 0;
    case GDX_PLANE:
        *u_degree = 1;
        *v_degree = 1;
        return 0;
    // The circular direction is quadratic and the straight one linear; the sphere and torus below
    // are circular both ways.
    case GDX_CYLINDER:
    case GDX_CONE:
        *u_degree = 2;
        *v_degree = 1;
        return 0;
    case GDX_SPHERE:
    case GDX_TORUS:
        *u_degree = 2;
        *v_degree = 2;
        return 0;
    case GDX_OFFSET_SURF:
        // The base's degrees pass through unchanged, so an offset plane gives 1 and 1.
        return gdx_GetSurfaceDegree(0, static_cast<const gdx_offset_surf *>(record)->surface, u_degree, v_degree);
    case GDX_RECT_TRIM_SURF:
        return gdx_GetSurfaceDegree(0, static_cast<const gdx_rect_trim_surf *>(record)->surface, u_degree,
                                    v_degree);
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    }
}

// The handle goes straight to the lock. An entity that is no surface is refused afterwards, by the
// default case of the type switch, and the lock is still released on that path.
int gdx_GetSurfaceDegree(int, db_ptr surface, int *u_degree, int *v_degree)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, surface, &record))
        return status;
    const int status = gdx__GetSurfRecDegree(0, record, u_degree, v_degree);
    return lock.Release(status, 0, "gdx_GetSurfaceDegree", __LINE__);
}
