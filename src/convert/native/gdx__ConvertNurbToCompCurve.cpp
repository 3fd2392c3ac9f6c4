// gdx__ConvertNurbToCompCurve - a stored NURB curve as the composite of its pieces between
// its break parameters, each piece converted to its simplest native curve.
#include "gcv_native_private.h"

int gdx__ConvertNurbToCompCurve(int flags, db_ptr curve, double tol, int model, void *out)
{
    if (!gdx__IsGdxModel(model))
        return mpm_IssueMessage(0, GDX_INVALIDMODEL, MPM_ERROR);
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return gcv__WithNativeSource(flags, model, curve, tol, "gdx__ConvertNurbToCompCurve",
                                 [&](const gcv__NativeCall &call, const gdx_nurb_curve *rec) {
                                     return gcv__NurbToComp(call, rec, out);
                                 });
}
