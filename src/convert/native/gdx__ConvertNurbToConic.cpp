// gdx__ConvertNurbToConic - the parabola, ellipse or hyperbola of a stored NURB curve, and
// the conic kind that the analysis finds.
#include "gcv_native_private.h"

int gdx__ConvertNurbToConic(int flags, int model, db_ptr curve, gdx_ConicKind *kind, void *out)
{
    if (kind == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *kind = GDX_CONICKIND_NONE;
    return gcv__WithNativeSource(flags, model, curve, 0.0, "gdx__ConvertNurbToConic",
                                 [&](const gcv__NativeCall &call, const gdx_nurb_curve *rec) {
                                     return gcv__NurbToConic(call, rec, kind, out);
                                 });
}
