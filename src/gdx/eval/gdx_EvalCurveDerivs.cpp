// gdx_EvalCurveDerivs - the point and derivatives of any curve at a parameter: locks the
// curve and dispatches on its type.
#include "gdx_eval_private.h"
#include "mda_lock.h"

namespace {
// The source position that a failed unlock of the curve has always been reported with.
constexpr const char *kSourceName = "gdx_EvalCurveDerivs";
constexpr int kUnlockLine = 270;

// A trim curve: its parameter is the distance along the base from t0, in the base's
// direction (sense 1) or against it (sense 0).
int eval_trim_curve(int flags, const gdx_trim_curve *rec, double t, int n, gdx_CurveDerivs out)
{
    if (out == nullptr || n < 0)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    int closed = 0;
    gdx_CurveRange base;
    double length = 0.0;
    if (int status = gdx__TrimCurveBase(rec, &closed, base, &length))
        return status;
    // The trim's own range, so that a parameter beyond the trimmed piece is not evaluated
    // on the rest of the base.
    if (int status = gdx__CheckParm(flags, &t, length < 0.0 ? length : 0.0, length < 0.0 ? 0.0 : length))
        return status;
    if (flags & GDX_NORMALISED)
        t = gdx__NormalisedParm(t, 0.0, length);
    const double trim[2] = {rec->t0, rec->t1};
    double b = 0.0;
    gdx__TrimToBaseParm(0, t, closed, rec->sense, trim, base, &b);
    const int reversed = rec->sense == 0;
    int base_flags = flags & ~GDX_NORMALISED;
    if (reversed)
        base_flags = gdx__MirrorSideFlags(base_flags);
    if (int status = gdx_EvalCurveDerivs(base_flags, rec->curve, b, n, out))
        return status;
    if (reversed)
        for (int k = 1; k <= n; k += 2)
            for (int c = 0; c < 3; ++c)
                out[k][c] = -out[k][c];
    return 0;
}

int eval_by_type(int flags, const void *record, double t, int n, gdx_CurveDerivs out)
{
    switch (gdx_RecordType(record)) {
    case GDX_CONIC:
        return gdx__EvalConic(flags, static_cast<const gdx_conic *>(record), t, n, out);
    case GDX_NURB_CURVE:
        return gdx__EvalNurbCurve(flags, static_cast<const gdx_nurb_curve *>(record), t, n, out);
    case GDX_ARC:
        return gdx__EvalArc(flags, static_cast<const gdx_arc *>(record), t, n, out);
    case GDX_SPLINE_CURVE:
        return gdx__EvalSplineCurve(flags, static_cast<const gdx_spline_curve *>(record), t, n, out);
    case GDX_POLYLINE:
        return gdx__EvalPolyline(flags, static_cast<const gdx_polyline *>(record), t, n, out);
    case GDX_COMP_CURVE:
        return gdx__EvalCompCurve(flags, static_cast<const gdx_comp_curve *>(record), t, n, out);
    case GDX_OFFSET_CURVE:
        return gdx__EvalOffsetCurve(flags, static_cast<const gdx_offset_curve *>(record), t, n, out);
    case GDX_TRIM_CURVE:
        return eval_trim_curve(flags, static_cast<const gdx_trim_curve *>(record), t, n, out);
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTCURVE, MPM_ERROR);
    }
}
} // namespace

int gdx_EvalCurveDerivs(int flags, db_ptr curve, double t, int n, gdx_CurveDerivs out)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, curve, &record))
        return status;
    return lock.Release(eval_by_type(flags, record, t, n, out), 0, kSourceName, kUnlockLine);
}
