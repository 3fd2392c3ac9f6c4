// gdx__ConvertTrimNurbToNurbCurve - the trimmed piece of a NURB curve; on a closed curve
// a range through the seam is cut in two and joined.
#include "gcv_private.h"

namespace {
// Takes the piece out of the locked curve with one cut, or with two joined in order when the range
// crosses the seam. The range goes to cut in rising order, so the trim's direction matters only
// for choosing the parts and for the mark passed on at the end. Each intermediate curve is held by
// a gcv__Record until it is joined or moved into piece.
constexpr const char *kSourceName = "gdx__ConvertTrimNurbToNurbCurve";
constexpr int kCleanupLine = 219;

// The piece [s0, s1] as an unstored record.
int cut(int model, const gdx_nurb_curve *rec, double s0, double s1, double tol, gcv__Record<void> &piece)
{
    void *raw = nullptr;
    if (const int status = gdx_ExtractNurbSubCurve(0, model, rec, s0, s1, tol, &raw))
        return status;
    piece.reset(raw);
    return 0;
}

int trim_piece(int flags, const gdx_nurb_curve *rec, double t0, double t1, int sense, int model, void *out)
{
    // The knot reads below rest on this: with degree 3 and 7 control points the curve runs from
    // knots[3] to knots[7], out of 11 knots.
    if (rec->knots == nullptr || rec->degree < 1 || rec->num_of_ctrl_pts <= rec->degree)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const bool wraps = gcv__TrimWraps(rec->closed, sense, t0, t1);
    gcv__Record<void> piece;
    if (wraps) {
        // Start and end in the curve's own direction: backward from 0.2 to 0.9 gives x = 0.9, y =
        // 0.2.
        const double x = sense != 0 ? t0 : t1;
        const double y = sense != 0 ? t1 : t0;
        const double lo = rec->knots[rec->degree];
        const double hi = rec->knots[rec->num_of_ctrl_pts];
        const double ktol = gdx__Tol(&gdx_TolRecord::KNOT_TOL);
        // An end on the seam leaves one piece only.
        const bool has_first = x < hi - ktol || !(y > lo + ktol);
        const bool has_second = y > lo + ktol;
        gcv__Record<void> first, second;
        if (has_first)
            if (const int status = cut(model, rec, x, hi, tol, first))
                return status;
        if (has_second)
            if (const int status = cut(model, rec, lo, y, tol, second))
                return status;
        if (has_first && has_second) {
            // Order matters: the first part ends on the seam, where the second begins. The
            // pointers are borrowed, and first and second keep ownership through the join.
            gdx_nurb_curve *const both[2] = {static_cast<gdx_nurb_curve *>(first.get()),
                                             static_cast<gdx_nurb_curve *>(second.get())};
            void *joined = nullptr;
            if (const int status = gdx_JoinNurbCurves(0, model, 2, both, tol, &joined))
                return status;
            piece.reset(joined);
        } else
            piece = has_first ? std::move(first) : std::move(second);
    } else if (const int status = cut(model, rec, std::min(t0, t1), std::max(t0, t1), tol, piece))
        return status;
    return gcv__OrientAndHandBack(flags, piece, gcv__TrimMarked(wraps, sense, t0, t1), false, out);
}
} // namespace

int gdx__ConvertTrimNurbToNurbCurve(int flags, db_ptr base, double t0, double t1, int sense, int model, void *out)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, base, &record))
        return status;
    const int status = trim_piece(flags, static_cast<const gdx_nurb_curve *>(record), t0, t1, sense, model, out);
    return lock.Release(status, 0, kSourceName, kCleanupLine);
}
