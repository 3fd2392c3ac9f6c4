// gdx_ConvertNurbToSplineCurve - the spline form of a stored NURB curve.
#include "gcv_private.h"

int gdx_ConvertNurbToSplineCurve(int flags, int model, db_ptr nurb, double tol, void *out)
{
    return gcv__WithLockedRecord<gdx_nurb_curve>(
        nurb, GDX_NURB_CURVE, "gdx_ConvertNurbToSplineCurve",
        [&](const gdx_nurb_curve *rec) { return gdx__NurbToSplineCurve(flags, model, rec, tol, out); });
}
