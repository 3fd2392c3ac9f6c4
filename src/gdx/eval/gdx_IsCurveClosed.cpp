// gdx_IsCurveClosed - whether a curve's ends coincide.
#include "gdx_eval_private.h"
#include "mda_lock.h"
#include "mth.h"

namespace {
// 1 for a conic of an open form (parabola, hyperbola).
int is_open_conic(const void *record)
{
    if (gdx_RecordType(record) != GDX_CONIC)
        return 0;
    const int form = static_cast<const gdx_conic *>(record)->crvtyp;
    return form == GDX_CONIC_PARABOLA || form == GDX_CONIC_HYPERBOLA;
}

// Whether the curve, or the base of an offset curve, is an open conic.
int open_conic_test(db_ptr curve, int *open)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, curve, &record))
        return status;
    int result = is_open_conic(record);
    int status = 0;
    // An offset curve is judged by its direct base, one level down. Other curve types built on a
    // conic are not followed and go on to the end point test.
    if (!result && gdx_RecordType(record) == GDX_OFFSET_CURVE) {
        const db_ptr base = static_cast<const gdx_offset_curve *>(record)->curve;
        void *base_record = nullptr;
        mda_LockGuard base_lock;
        // A null base leaves the result at 0, so the curve is not treated as open here.
        if (base != MDA_NULL_PTR) {
            status = base_lock.Lock(0, base, &base_record);
            if (status == 0) {
                result = is_open_conic(base_record);
                status = base_lock.Release(status);
            }
        }
    }
    // The base's lock has been released by now, in the reverse order of locking.
    status = lock.Release(status);
    *open = result;
    return status;
}
} // namespace

int gdx_IsCurveClosed(int flags, db_ptr curve, int *closed)
{
    int open = 0;
    if (int status = open_conic_test(curve, &open))
        return status;
    // The form settles the answer, so even ends that lie within tolerance of each other do not
    // make such a curve closed.
    if (open) {
        *closed = 0;
        return 0;
    }
    double start[1][3];
    double end[1][3];
    // Normalised parameters 0 and 1 are the ends whatever the curve's own range; with n 0 only the
    // point is wanted, so one row is enough.
    if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, curve, 0.0, 0, start))
        return status;
    if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, curve, 1.0, 0, end))
        return status;
    const double tol = gdx__Tol((flags & GDX_CLOSED_PARM_SPACE) ? &gdx_TolRecord::PARM_SPACE_PNT_TOL
                                                                : &gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    *closed = mth_Distance(3, start[0], end[0]) <= tol ? 1 : 0;
    return 0;
}
