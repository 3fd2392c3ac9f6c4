// gcr_Arc - creates a circular arc, with its placement matrix copied.
#include <cmath>
#include <cstring>

#include "gcr_private.h"

namespace {
// Builds an arc record from plain values and stores it as an entity. Unless GCR_SKIP_CHECKS is
// set, the arguments are tested before anything is allocated, so a refusal there has nothing to
// clean up. From the allocation on, a gcr__Owned holds the record, failing steps leave through its
// Fail, and Store delivers the handle to out.
constexpr const char *kName = "gcr_Arc";

int check_args(const double center[2], double z_depth, double radius, double start_angle, double end_angle,
               const mth_Matrix34 *matrix, int model)
{
    if (const int rc = gcr__CheckModel(model))
        return rc;
    const gdx_TolRecord &tol = gcr__Tol();
    // The comparisons are written so that a NaN fails them.
    if (!(radius > tol.ZERO_TOL) || !std::isfinite(radius))
        return gcr__Refuse(GCR_ARC_RADIUS);
    if (!(start_angle >= 0.0 && start_angle <= GCR_TWO_PI))
        return gcr__Refuse(GCR_ARC_START_ANGLE);
    // The end angle may pass two pi, which is how an arc runs across angle zero: start 6.0 with
    // end 7.0 is accepted, its sweep being 1.0.
    if (!(end_angle > start_angle + tol.ANGLE_TOL))
        return gcr__Refuse(GCR_ARC_END_ANGLE);
    // Limits the sweep to one full turn, with ANGLE_TOL to absorb rounding in a full circle. An
    // infinite end angle passes the test above and is refused here.
    if (!(end_angle - start_angle - GCR_TWO_PI <= tol.ANGLE_TOL))
        return gcr__Refuse(GCR_ARC_ANGLE_DIFF);
    if (!std::isfinite(z_depth))
        return gcr__Refuse(GCR_INVALID_ARG);
    if (center != nullptr)
        if (const int rc = gcr__CheckFinite(2, center))
            return rc;
    if (matrix != nullptr)
        if (const int rc = gcr__CheckFinite(12, matrix->m))
            return rc;
    return 0;
}
} // namespace

int gcr_Arc(int flags, db_ptr source, const double center[2], double z_depth, double radius, double start_angle,
            double end_angle, const mth_Matrix34 *matrix, int model, db_ptr *out)
{
    if (out == nullptr)
        return gcr__Refuse(GCR_NULL_MEMPTR);
    *out = MDA_NULL_PTR;
    if (!(flags & GCR_SKIP_CHECKS))
        if (const int rc = check_args(center, z_depth, radius, start_angle, end_angle, matrix, model))
            return rc;

    gcr__Owned owned(kName);
    if (const int rc = gcr__AllocRecord(owned, model, GDX_ARC))
        return owned.Fail(rc, __LINE__);
    auto *rec = static_cast<gdx_arc *>(owned.record);
    // A null center is allowed and stands for (0, 0).
    rec->center[0] = center ? center[0] : 0.0;
    rec->center[1] = center ? center[1] : 0.0;
    rec->z_depth = z_depth;
    rec->radius = radius;
    rec->start_angle = start_angle;
    rec->end_angle = end_angle;
    rec->matrix = nullptr;
    if (matrix != nullptr) {
        if (const int rc = mda_AllocMem(0, rec, int32_t(sizeof(mth_Matrix34)), &rec->matrix))
            return owned.Fail(rc, __LINE__);
        std::memcpy(rec->matrix, matrix, sizeof(mth_Matrix34));
    }

    if (const int rc = owned.Store(0, source, out))
        return owned.Fail(rc, __LINE__);
    return 0;
}
