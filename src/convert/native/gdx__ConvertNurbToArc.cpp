// gdx__ConvertNurbToArc - the arc of a stored NURB curve that is a circle.
#include "gcv_native_private.h"

int gdx__ConvertNurbToArc(int flags, int model, db_ptr curve, void *out)
{
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return gcv__WithNativeSource(flags, model, curve, 0.0, "gdx__ConvertNurbToArc",
                                 [&](const gcv__NativeCall &call, const gdx_nurb_curve *rec) {
                                     return gcv__NurbToArc(call, rec, out);
                                 });
}
