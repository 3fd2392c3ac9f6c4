// gdx_GetCurveRange - the parameter range of a curve, by its type.
#include "gdx_eval_private.h"
#include "mda_lock.h"

// Works on a record the caller holds locked and takes no lock on that record itself; out receives
// plain numbers, which outlast the lock.
int gdx__CurveRangeByType(int flags, const void *record, gdx_CurveRange out)
{
    if (record == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    switch (gdx_RecordType(record)) {
    case GDX_CONIC: {
        const auto *rec = static_cast<const gdx_conic *>(record);
        out[0] = rec->t0;
        out[1] = rec->t1;
        return 0;
    }
    case GDX_NURB_CURVE: {
        const auto *rec = static_cast<const gdx_nurb_curve *>(record);
        out[0] = rec->bounds[0];
        out[1] = rec->bounds[1];
        return 0;
    }
    case GDX_ARC: {
        const auto *rec = static_cast<const gdx_arc *>(record);
        out[0] = rec->start_angle;
        out[1] = rec->end_angle;
        return 0;
    }
    case GDX_SPLINE_CURVE: {
        const auto *rec = static_cast<const gdx_spline_curve *>(record);
        // The end is read at index nsegs, so t needs nsegs + 1 values; with nsegs 0 both ends are
        // t[0].
        if (rec->t == nullptr || rec->nsegs < 0)
            return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
        out[0] = rec->t[0];
        out[1] = rec->t[rec->nsegs];
        return 0;
    }
    case GDX_POLYLINE: {
        const auto *rec = static_cast<const gdx_polyline *>(record);
        out[0] = 0.0;
        // Each segment spans one unit of parameter: 5 points give 0 to 4, and a single point gives
        // 0 to 0.
        out[1] = rec->num_of_pnts >= 2 ? rec->num_of_pnts - 1 : 0.0;
        return 0;
    }
    case GDX_COMP_CURVE:
        return gdx__CompCurveRange(flags, static_cast<const gdx_comp_curve *>(record), out);
    case GDX_OFFSET_CURVE: {
        const auto *rec = static_cast<const gdx_offset_curve *>(record);
        out[0] = rec->t0;
        out[1] = rec->t1;
        return 0;
    }
    case GDX_TRIM_CURVE: {
        int closed = 0;
        gdx_CurveRange base;
        double length = 0.0;
        if (int status = gdx__TrimCurveBase(static_cast<const gdx_trim_curve *>(record), &closed, base, &length))
            return status;
        // A trim curve is measured as distance along its base from t0, so its range starts at 0
        // rather than at the base's parameter. A negative length puts out[1] below out[0].
        out[0] = 0.0;
        out[1] = length;
        return 0;
    }
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTCURVE, MPM_ERROR);
    }
}

int gdx_GetCurveRange(int flags, db_ptr curve, gdx_CurveRange out)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, curve, &record))
        return status;
    // The range is worked out as an argument, so the record is read before Release gives up the
    // lock.
    return lock.Release(gdx__CurveRangeByType(flags, record, out));
}
