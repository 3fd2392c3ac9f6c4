// gcr_TrimCurve - creates a trim curve of a base curve, with its parameters brought into
// the base's range and its sense made to agree on an open base.
#include <cmath>
#include <initializer_list>

#include "gcr_private.h"

namespace {
constexpr const char *kName = "gcr_TrimCurve";

// t brought into [r0, r1]: on a closed base by whole periods (the result stays below r1
// coming from below and above r0 coming from above), on an open base onto the nearer
// end. Computed with fmod, so a huge parameter takes no longer than a small one.
double into_range(double t, double r0, double r1, int closed)
{
    const double period = r1 - r0;
    if (t < r0) {
        if (!closed)
            return r0;
        const double off = std::fmod(r0 - t, period);
        const double wrapped = off == 0.0 ? r0 : r0 + (period - off);
        return wrapped < r1 ? wrapped : r0;
    }
    if (!closed)
        return r1;
    const double off = std::fmod(t - r1, period);
    const double wrapped = off == 0.0 ? r1 : r1 - (period - off);
    return wrapped > r0 ? wrapped : r1;
}
} // namespace

int gcr_TrimCurve(int flags, db_ptr source, int sense, double t0, double t1, db_ptr base, int model, db_ptr *out)
{
    if (out == nullptr)
        return gcr__Refuse(GCR_NULL_MEMPTR);
    sense = sense != 0;
    if (!(flags & GCR_SKIP_CHECKS)) {
        if (const int rc = gcr__CheckModel(model))
            return rc;
        if (mda_PtrModel(base) != model || !mda_IsValidPtr(base) || !gdx_IsCurveType(gdx_TypeCode(mda_GetEntityTF(base))))
            return gcr__Refuse(GCR_INVALID_PTR);
        if (!std::isfinite(t0) || !std::isfinite(t1))
            return gcr__Refuse(GCR_INVALID_ARG);
        gdx_CurveRange range;
        if (const int rc = gdx_GetCurveRange(0, base, range))
            return rc;
        int closed = 0;
        if (const int rc = gdx_IsCurveClosed(0, base, &closed))
            return rc;
        const double r0 = range[0], r1 = range[1];
        // A closed base without a period to wrap by cannot take a trim.
        if (!std::isfinite(r0) || !std::isfinite(r1) || (closed && !(r1 > r0)))
            return gcr__Refuse(GCR_INVALID_ARG);
        for (double *t : {&t0, &t1})
            if (*t < r0 || *t > r1) {
                *t = into_range(*t, r0, r1, closed);
                mpm_PrintMessage(0, GCR_TRIM_CURVE_PARM, MPM_WARNING);
            }
        if (!closed) {
            if (t0 <= t1 && sense == 0) {
                sense = 1;
                mpm_PrintMessage(0, GCR_TRIM_CURVE_OPEN_SENSE, MPM_WARNING);
            } else if (t1 <= t0 && sense != 0) {
                sense = 0;
                mpm_PrintMessage(0, GCR_TRIM_CURVE_OPEN_SENSE, MPM_WARNING);
            }
        }
    }

    gcr__Owned owned(kName);
    if (const int rc = gcr__AllocRecord(owned, model, GDX_TRIM_CURVE))
        return owned.Fail(rc, __LINE__);
    auto *rec = static_cast<gdx_trim_curve *>(owned.record);
    rec->sense = static_cast<char>(sense);
    rec->t0 = t0;
    rec->t1 = t1;
    rec->curve = base;
    // The handle reaches the caller only when the curve is stored.
    db_ptr handle = MDA_NULL_PTR;
    if (const int rc = owned.Store(MDA_ADD_BACKPTRS, source, &handle))
        return owned.Fail(rc, __LINE__);
    *out = handle;
    return 0;
}
