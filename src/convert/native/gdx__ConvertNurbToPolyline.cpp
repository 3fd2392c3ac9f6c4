// gdx__ConvertNurbToPolyline - the polyline of a stored straight-run or degree-1 NURB curve.
#include "gcv_native_private.h"

int gdx__ConvertNurbToPolyline(int flags, int model, db_ptr curve, void *out)
{
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return gcv__WithNativeSource(flags, model, curve, 0.0, "gdx__ConvertNurbToPolyline",
                                 [&](const gcv__NativeCall &call, const gdx_nurb_curve *rec) {
                                     return gcv__NurbToPolyline(call, rec, out);
                                 });
}
