// gdx_GetCurveNumSegs - the number of polynomial or angular segments of a curve record,
// by its type.
#include "gdx_props_private.h"
#include "mda_lock.h"

namespace {
constexpr const char *kSourceName = "gdx_GetCurveNumSegs";
// Passed to Release in place of __LINE__, so the location it is given stays the same when lines in
// this file move.
constexpr int kUnlockLine = 229;

// The count of a referenced curve: locked, counted and unlocked.
int CountReferenced(db_ptr curve, int *count)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, curve, &record))
        return status;
    // This function and gdx_GetCurveNumSegs call each other: one goes from a handle to a locked
    // record, the other from a record to the handles in it. The descent ends at a record that
    // refers to no other curve.
    const int status = gdx_GetCurveNumSegs(0, record, count);
    return lock.Release(status, 0, kSourceName, kUnlockLine);
}
} // namespace

int gdx_GetCurveNumSegs(int, const void *record, int *count)
{
    *count = 0;
    if (record == nullptr)
        return mpm_IssueMessage(0, GDX_INVALIDENTITYTYPE, MPM_ERROR);
    switch (gdx_RecordType(record)) {
    case GDX_CONIC: {
        // Only an ellipse is counted by its angular span; the other conics are one segment
        // whatever their range.
        const auto *rec = static_cast<const gdx_conic *>(record);
        *count = rec->crvtyp == GDX_CONIC_ELLIPSE ? gdx__QuarterCount(rec->t1 - rec->t0) : 1;
        return 0;
    }
    case GDX_NURB_CURVE: {
        const auto *rec = static_cast<const gdx_nurb_curve *>(record);
        return gdx__KnotSpanCount(rec->num_of_knots, rec->knots, rec->bounds[0], rec->bounds[1], count);
    }
    case GDX_ARC: {
        const auto *rec = static_cast<const gdx_arc *>(record);
        *count = gdx__QuarterCount(rec->end_angle - rec->start_angle);
        return 0;
    }
    case GDX_SPLINE_CURVE: {
        const auto *rec = static_cast<const gdx_spline_curve *>(record);
        if (rec->nsegs < 1)
            return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
        *count = rec->nsegs;
        return 0;
    }
    case GDX_POLYLINE: {
        // Five points make four edges. A single point would give 0 and is raised to 1.
        const int edges = static_cast<const gdx_polyline *>(record)->num_of_pnts - 1;
        *count = edges < 1 ? 1 : edges;
        return 0;
    }
    case GDX_COMP_CURVE: {
        const auto *rec = static_cast<const gdx_comp_curve *>(record);
        // Counts add up here, while degrees take the largest: members with 1, 4 and 3 segments
        // make 8. If a member fails, *count stays at the 0 set on entry.
        int sum = 0;
        for (int i = 0; i < rec->num_of_curves; ++i) {
            int c = 0;
            if (int status = CountReferenced(rec->curves[i], &c))
                return status;
            sum += c;
        }
        *count = sum;
        return 0;
    }
    case GDX_OFFSET_CURVE:
        return CountReferenced(static_cast<const gdx_offset_curve *>(record)->curve, count);
    case GDX_TRIM_CURVE:
        // The base's count is returned whole, without regard to t0 and t1: a trim within one span
        // of a ten-span base still gives 10.
        return CountReferenced(static_cast<const gdx_trim_curve *>(record)->curve, count);
    default:
        return mpm_IssueMessage(0, GDX_INVALIDENTITYTYPE, MPM_ERROR);
    }
}
