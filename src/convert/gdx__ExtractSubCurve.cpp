// gdx__ExtractSubCurve - the piece of a curve record between two of its parameters, of the
// curve's own type: one worker per type.
#include "gcv_private.h"

namespace {
// A trim curve over a copy of its base, with the trim parameters s0 and s1 mapped onto
// the base.
int sub_trim(int flags, const gdx_trim_curve *rec, int model, double s0, double s1, void *out)
{
    // The trim curve's own parameters run from 0 to length, not from rec->t0 to rec->t1; closed
    // and base are fetched here because the mapping onto the base further down needs them.
    int closed = 0;
    gdx_CurveRange base;
    double length = 0.0;
    if (const int status = gdx__TrimCurveBase(rec, &closed, base, &length))
        return status;
    // The length may be negative, so the two bounds are put in order first: a length of -2 gives
    // the range -2 to 0.
    const double lo = std::min(0.0, length);
    const double hi = std::max(0.0, length);
    // Writing the order test as !(s1 > s0) turns away equal parameters and NaN as well as reversed
    // ones.
    if (!gcv__SnapIntoRange(s0, lo, hi) || !gcv__SnapIntoRange(s1, lo, hi) || !(s1 > s0))
        return mpm_IssueMessage(0, GDX_BADSUBPARMS, MPM_ERROR, rec->header.self);
    gdx_trim_curve *copy = nullptr;
    if (const int status = mda_CopyEntity(0, model, nullptr, rec, &copy))
        return status;
    gcv__Record<void> piece(copy);
    const double trim[2] = {rec->t0, rec->t1};
    // Both ends are mapped with the sense and trim values of rec, not of the copy, so overwriting
    // copy->t0 can't disturb the mapping of s1.
    gdx__TrimToBaseParm(0, s0, closed, rec->sense, trim, base, &copy->t0);
    gdx__TrimToBaseParm(0, s1, closed, rec->sense, trim, base, &copy->t1);
    // On failure the guard gives up the record before the tree is freed, so that it is not freed a
    // second time when piece goes out of scope.
    if (const int status = gcv__HandBack(flags, piece, rec->header.origin, out)) {
        gdx__FreeEntityRecordTree(0, piece.release());
        return status;
    }
    return 0;
}
} // namespace

// The model and the pointers are checked before gdx_RecordType reads the record. Parameter ranges
// are left to the workers, since each type has its own; tol goes only to the NURB, spline,
// polyline and composite workers.
int gdx__ExtractSubCurve(int flags, const void *curve, int model, double s0, double s1, double tol, void *out)
{
    if (!gdx__IsGdxModel(model))
        return mpm_IssueMessage(0, GDX_INVALIDMODEL, MPM_ERROR);
    if (curve == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    switch (gdx_RecordType(curve)) {
    case GDX_CONIC:
        return gdx__ExtractSubConic(flags, static_cast<const gdx_conic *>(curve), model, s0, s1, out);
    case GDX_NURB_CURVE:
        return gdx_ExtractNurbSubCurve(flags, model, static_cast<const gdx_nurb_curve *>(curve), s0, s1, tol, out);
    case GDX_ARC:
        return gdx__ExtractSubArc(flags, static_cast<const gdx_arc *>(curve), model, s0, s1, out);
    case GDX_SPLINE_CURVE:
        return gdx__ExtractSubSplineCurve(flags, static_cast<const gdx_spline_curve *>(curve), model, s0, s1, tol,
                                          out);
    case GDX_POLYLINE:
        return gdx__ExtractSubPolyline(flags, static_cast<const gdx_polyline *>(curve), model, s0, s1, tol, out);
    case GDX_COMP_CURVE:
        return gdx__ExtractSubCompCurve(flags, static_cast<const gdx_comp_curve *>(curve), model, s0, s1, tol, out);
    case GDX_OFFSET_CURVE:
        return gdx__ExtractSubOffsetCurve(flags, static_cast<const gdx_offset_curve *>(curve), model, s0, s1, out);
    case GDX_TRIM_CURVE:
        return sub_trim(flags, static_cast<const gdx_trim_curve *>(curve), model, s0, s1, out);
    default:
        return mpm_IssueMessage(0, GDX_INVALIDENTITYTYPE, MPM_ERROR);
    }
}
