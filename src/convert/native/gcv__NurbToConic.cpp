// gcv__NurbToConic - the parabola, ellipse or hyperbola of a NURB curve record, and the
// conic kind that the analysis finds.
#include "gcv_native_private.h"

int gcv__NurbToConic(const gcv__NativeCall &call, const gdx_nurb_curve *rec, gdx_ConicKind *kind, void *out)
{
    double centre[3], axis1[3], axis2[3], a = 0.0, b = 0.0, start = 0.0, end = 0.0;
    if (const int status = gdx__AnalyzeNurbConic(rec, call.model, kind, centre, axis1, axis2, &a, &b, &start, &end))
        return status;
    gdx_conic *conic = nullptr;
    if (const int status = gdx__MakeConic(*kind, centre, call.model, axis1, axis2, a, b, start, end, &conic))
        return status;
    gcv__Record<void> record(conic);
    bool fits = false;
    if (const int status = gcv__NativeReproduces(call.Reference(rec), conic, call.fit_tol, &fits))
        return status;
    if (!fits) {
        // Not the conic it seemed: none.
        *kind = GDX_CONICKIND_NONE;
        return GDX_INVALIDNURBCONIC;
    }
    return gcv__HandBack(call.flags, record, call.origin, out);
}
