// gcv__NurbToArc - the arc of a NURB curve record that the conic analysis finds to be a
// circle.
#include "gcv_native_private.h"

// Takes centre, axes, radius and angles from the conic analysis, and hands the arc built from them
// back only after it reproduces the reference curve within fit_tol.
int gcv__NurbToArc(const gcv__NativeCall &call, const gdx_nurb_curve *rec, void *out)
{
    gdx_ConicKind kind = GDX_CONICKIND_NONE;
    double centre[3], axis1[3], axis2[3], a = 0.0, b = 0.0, start = 0.0, end = 0.0;
    const int status = gdx__AnalyzeNurbConic(rec, call.model, &kind, centre, axis1, axis2, &a, &b, &start, &end);
    // The analysis reports a circle under GDX_INVALIDNURBCONIC too, so that code is no failure
    // here and kind decides.
    if (status != 0 && status != GDX_INVALIDNURBCONIC)
        return status;
    if (kind != GDX_CONICKIND_CIRCLE)
        return gcv__NotForm(call.flags, GDX_NURBNOTARC);
    gdx_arc *arc = nullptr;
    if (const int rc = gdx__MakeArc(centre, call.model, axis1, axis2, a, start, end, &arc))
        return rc;
    gcv__Record<void> record(arc);
    bool fits = false;
    if (const int rc = gcv__NativeReproduces(call.Reference(rec), arc, call.fit_tol, &fits))
        return rc;
    if (!fits)
        return gcv__NotForm(call.flags, GDX_NURBNOTARC);
    return gcv__HandBack(call.flags, record, call.origin, out);
}
