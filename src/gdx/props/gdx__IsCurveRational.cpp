// gdx__IsCurveRational - whether a curve carries weights: on a stored curve, and on a
// record the caller has locked.
#include "gdx_props_private.h"
#include "mda_lock.h"

// The two functions call each other: the handle form locks an entity and passes its record to the
// record form, which answers by record type and returns to the handle form for a referenced curve.
// Nested curves are thus locked one inside the other, each until its own answer is known.
int gdx__IsCurveRationalRec(int flags, const void *record, int *rational)
{
    if (record == nullptr)
        return mpm_IssueMessage(0, GDX_ENTITYNOTCURVE, MPM_ERROR);
    switch (gdx_RecordType(record)) {
    case GDX_CONIC:
        *rational = static_cast<const gdx_conic *>(record)->crvtyp == GDX_CONIC_PARABOLA ? 0 : 1;
        return 0;
    case GDX_NURB_CURVE:
        *rational = static_cast<const gdx_nurb_curve *>(record)->rational ? 1 : 0;
        return 0;
    case GDX_ARC:
        *rational = 1;
        return 0;
    case GDX_SPLINE_CURVE:
    case GDX_POLYLINE:
        *rational = 0;
        return 0;
    case GDX_COMP_CURVE: {
        const auto *rec = static_cast<const gdx_comp_curve *>(record);
        *rational = 0;
        // The first rational member settles the answer and ends the loop. Without members the
        // result stays 0.
        for (int i = 0; i < rec->num_of_curves && *rational == 0; ++i)
            if (int status = gdx__IsCurveRational(flags, rec->curves[i], rational))
                return status;
        return 0;
    }
    case GDX_OFFSET_CURVE:
        return gdx__IsCurveRational(flags, static_cast<const gdx_offset_curve *>(record)->curve, rational);
    case GDX_TRIM_CURVE:
        return gdx__IsCurveRational(flags, static_cast<const gdx_trim_curve *>(record)->curve, rational);
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTCURVE, MPM_ERROR);
    }
}

int gdx__IsCurveRational(int flags, db_ptr curve, int *rational)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, curve, &record))
        return status;
    // No early return here: the status of the query goes through Release, so a failed query gives
    // up its lock too.
    const int status = gdx__IsCurveRationalRec(flags, record, rational);
    return lock.Release(status, 0, "gdx__IsCurveRational", __LINE__);
}
