// gcv__NurbByData - the simplest native curve of a NURB curve record, found by
// analysing its data on a private copy: a conic, a polyline, an arc, a spline curve, a
// composite of converted pieces, or else the NURB curve unchanged.
#include "gcv_native_private.h"

namespace {
// Whether the degree reduction can work on the curve: clamped, with spans at both ends
// and no inner run longer than the degree.
bool reducible(const gdx_nurb_curve *rec)
{
    const int p = rec->degree;
    const int L = rec->num_of_knots - 1;
    const double *U = rec->knots;
    if (p < 2 || L < 2 * p + 1)
        return false;
    for (int i = 1; i <= p; ++i)
        if (U[i] != U[0] || U[L - i] != U[L])
            return false;
    if (!(U[p] < U[p + 1] && U[L - p - 1] < U[L - p]))
        return false;
    for (int i = p + 1, run = 1; i < L - p; ++i) {
        run = U[i] == U[i - 1] ? run + 1 : 1;
        if (run > p)
            return false;
    }
    return true;
}

// Each control point whose weight is not 1 divided by it; the curve no longer rational.
void drop_weights(gdx_nurb_curve *rec)
{
    for (int i = 0; i < rec->num_of_ctrl_pts; ++i) {
        double *h = rec->ctrl_pts + 4 * i;
        if (h[3] != 1.0) {
            h[0] /= h[3];
            h[1] /= h[3];
            h[2] /= h[3];
            h[3] = 1.0;
        }
    }
    rec->rational = 0;
}
} // namespace

int gcv__NurbByData(const gcv__NativeCall &call, const gdx_nurb_curve *rec, void *out)
{
    // The work copy: the active piece, clamped, with its degree lowered by one where that
    // keeps it within the tolerance.
    void *raw = nullptr;
    if (const int status =
            gdx_ExtractNurbSubCurve(0, call.model, rec, rec->bounds[0], rec->bounds[1], call.fit_tol, &raw))
        return status;
    gcv__Record<void> owned(raw);
    auto *work = static_cast<gdx_nurb_curve *>(raw);
    if (reducible(work)) {
        double deviation = 0.0;
        if (const int status = gdx__ReduceNurbCurveDegree(0, work, 1, call.tol, &deviation))
            return status;
    }

    gcv__NativeCall sub = call;
    sub.flags = call.flags | GDX_CONV_SILENT_NOT_FORM;
    sub.reference = call.Reference(rec);
    const bool prefer_spline = (call.flags & GDX_CONV_PREFER_SPLINE) != 0;

    gdx_ConicKind kind = GDX_CONICKIND_NONE;
    int status = GDX_INVALIDNURBCONIC;
    if (work->degree <= 2)
        status = gcv__NurbToConic(sub, work, &kind, out);
    if (status == 0)
        return 0;
    if (status != GDX_INVALIDNURBCONIC)
        return status;
    // A non-rational circle stays a spline when splines are preferred.
    if (prefer_spline && !work->rational && kind >= GDX_CONICKIND_PARABOLA && kind <= GDX_CONICKIND_CIRCLE)
        kind = GDX_CONICKIND_NONE;

    if (kind == GDX_CONICKIND_STRAIGHT || kind == GDX_CONICKIND_POINT ||
        (kind == GDX_CONICKIND_NONE && work->degree == 1)) {
        if (work->rational)
            drop_weights(work);
        status = gcv__NurbToPolyline(sub, work, out);
        if (status != GDX_NURBNOTPOLYLINE)
            return status;
        kind = GDX_CONICKIND_NONE;
    } else if (kind == GDX_CONICKIND_CIRCLE) {
        status = gcv__NurbToArc(sub, work, out);
        if (status != GDX_NURBNOTARC)
            return status;
        kind = GDX_CONICKIND_NONE;
    }

    if (kind == GDX_CONICKIND_NONE && !work->rational && prefer_spline)
        return gdx__NurbToSplineCurve(call.flags, call.model, work, call.tol, out);

    if (work->degree >= 2 && call.allow_composite) {
        double *parms = nullptr;
        int count = 0;
        if (const int rc = gdx__NurbCurveBreakParms(0, work, call.tol, &parms, &count))
            return rc;
        std::free(parms);
        if (count >= 1) {
            status = gcv__NurbToComp(sub, work, out);
            if (status != GDX_NURBNOTCOMPOSITE)
                return status;
        }
    }
    return gcv__NurbCopy(call, rec, out);
}
