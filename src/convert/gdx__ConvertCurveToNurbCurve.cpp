// gdx__ConvertCurveToNurbCurve - the NURB form of a curve record, by type.
#include "gcv_private.h"

namespace {
// A trim curve: its trimmed piece, converted again unless it is a NURB curve already.
int convert_trim(int flags, const gdx_trim_curve *rec, int model, double tol, int degree, int limit, void *out)
{
    void *raw = nullptr;
    // Flags of 0 leave the piece as an unstored record, which this function must free or pass on.
    if (const int status = gdx__ConvertTrimCurve(0, rec->curve, rec->t0, rec->t1, rec->sense, model, &raw))
        return status;
    // A piece already in NURB form is handed over as it is, so tol, degree and limit have no
    // effect on it.
    if (gdx_RecordType(raw) == GDX_NURB_CURVE) {
        gcv__Record<void> piece(raw);
        if (const int status = gcv__HandBack(flags, piece, rec->header.origin, out)) {
            // The piece gives up the record before the tree is freed, so that its destructor does
            // not free the same memory again.
            gdx__FreeEntityRecordTree(0, piece.release());
            return status;
        }
        return 0;
    }
    int status = gdx__ConvertCurveToNurbCurve(flags, raw, model, tol, degree, limit, out);
    // The nested conversion takes its origin from the temporary piece, so the trim curve's own
    // origin is set over it.
    if (status == 0)
        status = gcv__SetResultOrigin(flags, out, rec->header.origin);
    // The result is a separate record, so the temporary is freed whether or not the conversion
    // succeeded.
    gdx__FreeEntityRecordTree(0, raw);
    return status;
}
} // namespace

// Chooses the converter from the record's type code alone. Of the settings, degree reaches only
// the NURB and trim branches, and arcs, conics and polylines take no tolerance. The converters
// differ in argument order, with model sometimes before and sometimes after the record, so check
// each signature when adding a case. Trim curves come back through this function with their
// trimmed piece.
int gdx__ConvertCurveToNurbCurve(int flags, const void *curve, int model, double tol, int degree, int limit,
                                 void *out)
{
    if (curve == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    switch (gdx_RecordType(curve)) {
    case GDX_CONIC:
        return gdx__ConvertConicToNurbCurve(flags, model, static_cast<const gdx_conic *>(curve), out);
    case GDX_NURB_CURVE:
        return gdx__ConvertNurbToNurbCurve(flags, model, static_cast<const gdx_nurb_curve *>(curve), tol, limit,
                                           degree, out);
    case GDX_ARC:
        return gdx__ConvertArcToNurbCurve(flags, model, static_cast<const gdx_arc *>(curve), out);
    case GDX_SPLINE_CURVE:
        return gdx__ParmSplToNurbCurve(flags, model, static_cast<const gdx_spline_curve *>(curve), tol, out);
    case GDX_POLYLINE:
        return gdx__ConvertPolyToNurbCurve(flags, static_cast<const gdx_polyline *>(curve), model, out);
    case GDX_COMP_CURVE:
        return gdx__ConvertCompToNurbCurve(flags, static_cast<const gdx_comp_curve *>(curve), model, tol, limit, out);
    case GDX_OFFSET_CURVE:
        return gdx__ConvertOffsetToNurbCurve(flags, static_cast<const gdx_offset_curve *>(curve), model, tol, limit,
                                             out);
    case GDX_TRIM_CURVE:
        return convert_trim(flags, static_cast<const gdx_trim_curve *>(curve), model, tol, degree, limit, out);
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTCURVE, MPM_ERROR);
    }
}
