// gdx__ConvertNurbCurveToNative - the simplest native curve of a stored NURB curve, led
// by the form its data came from; where the form does not hold, the data decide.
#include "gcv_native_private.h"

namespace {
// Joined curves: a composite of their pieces when they break anywhere, else a copy.
int joined(const gcv__NativeCall &call, const gdx_nurb_curve *rec, void *out)
{
    if (rec->degree < 2)
        return gcv__NurbCopy(call, rec, out);
    double *parms = nullptr;
    int count = 0;
    if (const int status = gdx__NurbCurveBreakParms(0, rec, call.tol, &parms, &count))
        return status;
    std::free(parms);
    if (count >= 1) {
        gcv__NativeCall sub = call;
        sub.flags |= GDX_CONV_SILENT_NOT_FORM;
        const int status = gcv__NurbToComp(sub, rec, out);
        if (status != GDX_NURBNOTCOMPOSITE)
            return status;
    }
    return gcv__NurbCopy(call, rec, out);
}

// A conic form: the conic, or by the kind found the spline, arc or polyline.
int conic(const gcv__NativeCall &call, const gcv__NativeCall &silent, const gdx_nurb_curve *rec, void *out)
{
    gdx_ConicKind kind = GDX_CONICKIND_NONE;
    int status = gcv__NurbToConic(call, rec, &kind, out);
    if (status != GDX_INVALIDNURBCONIC)
        return status;
    switch (kind) {
    case GDX_CONICKIND_NONE:
        // The spline form drops weights: only a non-rational curve goes there.
        if (!rec->rational)
            return gdx__NurbToSplineCurve(call.flags, call.model, rec, call.tol, out);
        break;
    case GDX_CONICKIND_CIRCLE:
        status = gcv__NurbToArc(silent, rec, out);
        if (status != GDX_NURBNOTARC)
            return status;
        break;
    case GDX_CONICKIND_STRAIGHT:
    case GDX_CONICKIND_POINT:
        status = gcv__NurbToPolyline(silent, rec, out);
        if (status != GDX_NURBNOTPOLYLINE)
            return status;
        break;
    default:
        return status;
    }
    return gcv__NurbByData(call, rec, out);
}
} // namespace

int gdx__ConvertNurbCurveToNative(int flags, db_ptr curve, int model, double tol, void *out)
{
    if (!gdx__IsGdxModel(model))
        return mpm_IssueMessage(0, GDX_INVALIDMODEL, MPM_ERROR);
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return gcv__WithNativeSource(
        flags, model, curve, tol, "gdx__ConvertNurbCurveToNative",
        [&](const gcv__NativeCall &call, const gdx_nurb_curve *rec) {
            gcv__NativeCall silent = call;
            silent.flags |= GDX_CONV_SILENT_NOT_FORM;
            int status = 0;
            switch (rec->type) {
            case GDX_NURB_GENERAL:
            case GDX_NURB_PLANAR_OFFSET:
                return gcv__NurbByData(call, rec, out);
            case GDX_NURB_LINE:
            case GDX_NURB_POINT:
                status = gcv__NurbToPolyline(silent, rec, out);
                return status == GDX_NURBNOTPOLYLINE ? gcv__NurbByData(call, rec, out) : status;
            case GDX_NURB_CIRCULAR_ARC:
                status = gcv__NurbToArc(silent, rec, out);
                return status == GDX_NURBNOTARC ? gcv__NurbByData(call, rec, out) : status;
            case GDX_NURB_ELLIPTIC_ARC:
            case GDX_NURB_PARABOLIC_ARC:
            case GDX_NURB_HYPERBOLIC_ARC:
                return conic(call, silent, rec, out);
            case GDX_NURB_JOINED:
                return joined(call, rec, out);
            default:
                return mpm_IssueMessage(0, GDX_INVALIDENTITYTYPE, MPM_ERROR);
            }
        });
}
