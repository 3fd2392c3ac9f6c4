// gdx__ConvertNurbCurveByData - the simplest native curve of a stored NURB curve, found by
// analysing its data.
#include "gcv_native_private.h"

int gdx__ConvertNurbCurveByData(int flags, db_ptr curve, double tol, int model, void *out)
{
    if (!gdx__IsGdxModel(model))
        return mpm_IssueMessage(0, GDX_INVALIDMODEL, MPM_ERROR);
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return gcv__WithNativeSource(flags, model, curve, tol, "gdx__ConvertNurbCurveByData",
                                 [&](const gcv__NativeCall &call, const gdx_nurb_curve *rec) {
                                     return gcv__NurbByData(call, rec, out);
                                 });
}
