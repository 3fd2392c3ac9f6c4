// gdx_GetCurveDegree - the polynomial degree of a curve, an edge curve or a composite edge
// curve, by its type.
#include "gdx_props_private.h"
#include "mda_lock.h"

// Finds the degree of a curve by following its references down to records that store a degree or
// imply one by their type. gdx_GetCurveDegree checks the type behind a handle, locks the entity
// and passes the record to gdx__GetCurveRecDegree, which calls back for the curves that record
// refers to; the outer lock stays held meanwhile. Where several members count, the largest degree
// wins. An edge curve with no model curve turns to gdx_GetSurfaceDegree instead.
int gdx__GetCurveRecDegree(int, const void *record, int *degree)
{
    if (record == nullptr)
        return mpm_IssueMessage(0, GDX_INVALIDENTITYTYPE, MPM_ERROR);
    switch (gdx_RecordType(record)) {
    case GDX_CONIC:
    case GDX_ARC:
        *degree = 2;
        return 0;
    case GDX_NURB_CURVE:
        *degree = static_cast<const gdx_nurb_curve *>(record)->degree;
        return 0;
    case GDX_SPLINE_CURVE:
        *degree = static_cast<const gdx_spline_curve *>(record)->degree;
        return 0;
    case GDX_POLYLINE:
        *degree = 1;
        return 0;
    case GDX_COMP_CURVE: {
        const auto *rec = static_cast<const gdx_comp_curve *>(record);
        int largest = 0;
        // Members of degree 1, 3 and 2 give 3, and a composite without members gives 0. The result
        // goes to *degree after the loop, so a failing member leaves it untouched.
        for (int i = 0; i < rec->num_of_curves; ++i) {
            int d = 0;
            if (int status = gdx_GetCurveDegree(0, rec->curves[i], &d))
                return status;
            if (d > largest)
                largest = d;
        }
        *degree = largest;
        return 0;
    }
    case GDX_OFFSET_CURVE:
        return gdx_GetCurveDegree(0, static_cast<const gdx_offset_curve *>(record)->curve, degree);
    case GDX_TRIM_CURVE:
        return gdx_GetCurveDegree(0, static_cast<const gdx_trim_curve *>(record)->curve, degree);
    case GDX_EDGE_CURVE: {
        const auto *rec = static_cast<const gdx_edge_curve *>(record);
        if (rec->mod_curve != MDA_NULL_PTR)
            return gdx_GetCurveDegree(0, rec->mod_curve, degree);
        // Without a model curve the surface of the first use decides.
        if (rec->num_faces < 1 || rec->faces == nullptr)
            return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
        int du = 0, dv = 0;
        // Both directions are fetched and the larger is kept: 3 in u and 2 in v give 3.
        if (int status = gdx_GetSurfaceDegree(0, rec->faces[0].surf, &du, &dv))
            return status;
        *degree = du > dv ? du : dv;
        return 0;
    }
    case GDX_COMP_EDGE_CURVE: {
        const auto *rec = static_cast<const gdx_comp_edge_curve *>(record);
        int largest = 0;
        for (int i = 0; i < rec->num_of_edge_curves; ++i) {
            int d = 0;
            // A member may itself lack a model curve, in which case this call gets its degree from
            // a surface.
            if (int status = gdx_GetCurveDegree(0, rec->surf_curves[i].edge_curve, &d))
                return status;
            if (d > largest)
                largest = d;
        }
        *degree = largest;
        return 0;
    }
    default:
        return mpm_IssueMessage(0, GDX_INVALIDENTITYTYPE, MPM_ERROR);
    }
}

int gdx_GetCurveDegree(int flags, db_ptr curve, int *degree)
{
    // The type comes from the entity table, so that no lock is attempted on a handle that
    // names nothing.
    const TF tf = mda_GetEntityTF(curve);
    // gdx_TypeCode is not asked about MDA_NO_TYPE; -1 takes its place in the test below.
    const int type = tf == MDA_NO_TYPE ? -1 : gdx_TypeCode(tf);
    if (!gdx_IsCurveType(type) && type != GDX_EDGE_CURVE && type != GDX_COMP_EDGE_CURVE)
        return mpm_IssueMessage(0, GDX_INVALIDENTITYTYPE, MPM_ERROR);
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, curve, &record))
        return status;
    // record is valid while the lock is held, so the whole descent runs before Release, which also
    // receives the status of a failed descent.
    const int status = gdx__GetCurveRecDegree(flags, record, degree);
    return lock.Release(status, 0, "gdx_GetCurveDegree", __LINE__);
}
