// gcr_RevSurf - creates a surface of revolution: its angular range checked.
#include "gcr_surf_private.h"

// Copies an axis point and vector, an angular range and the generating curve's handle into a new
// GDX_REV_SURF record and stores it. The arguments are checked in full before anything is
// allocated, so refusals return directly and only later failures use owned.Fail. GCR_SKIP_CHECKS
// leaves only the null tests.
int gcr_RevSurf(int flags, db_ptr source, const double revolve_pnt[3], const double revolve_vec[3],
                double start_angle, double end_angle, db_ptr generatrix, int model, db_ptr *out)
{
    gcr__Owned owned("gcr_RevSurf");
    if (out == nullptr || revolve_pnt == nullptr || revolve_vec == nullptr)
        return gcr__Refuse(GCR_NULL_MEMPTR);
    *out = MDA_NULL_PTR;
    if (!(flags & GCR_SKIP_CHECKS)) {
        if (int status = gcr__CheckModel(model))
            return status;
        if (int status = gcr__CheckRef(model, generatrix, gdx_IsCurveType))
            return status;
        const double angles[2] = {start_angle, end_angle};
        // gcr__CheckFinite has already called gcr__Refuse; the angles must be finite before the
        // comparisons below use them.
        if (gcr__CheckFinite(3, revolve_pnt) || gcr__CheckFinite(3, revolve_vec) || gcr__CheckFinite(2, angles))
            return GCR_INVALID_ARG;
        const double angle_tol = gcr__Tol().ANGLE_TOL;
        // Equal angles pass, within ANGLE_TOL.
        if (!(end_angle >= start_angle + angle_tol))
            return gcr__Refuse(GCR_REV_SURF_END_ANGLE);
        // Only the span is limited, not the angles themselves: a range from 10 to 12 passes, while
        // one from 0 to 7 exceeds a full turn.
        if (!(end_angle - start_angle - GCR_TWO_PI <= angle_tol))
            return gcr__Refuse(GCR_REV_SURF_ANGLE_DIFF);
    }
    if (int status = gcr__AllocRecord(owned, model, GDX_REV_SURF))
        return owned.Fail(status, __LINE__);
    auto *rec = static_cast<gdx_rev_surf *>(owned.record);
    for (int k = 0; k < 3; ++k) {
        rec->revolve_pnt[k] = revolve_pnt[k];
        rec->revolve_vec[k] = revolve_vec[k];
    }
    rec->start_angle = start_angle;
    rec->end_angle = end_angle;
    rec->gen_curve = generatrix;
    if (int status = owned.Store(2, source, out))
        return owned.Fail(status, __LINE__);
    return 0;
}
