// gdx_ConvertSplineToNurbCurve - the NURB form of a stored spline curve.
#include "gcv_private.h"

int gdx_ConvertSplineToNurbCurve(int flags, int model, db_ptr spline, double tol, void *out)
{
    return gcv__WithLockedRecord<gdx_spline_curve>(
        spline, GDX_SPLINE_CURVE, "gdx_ConvertSplineToNurbCurve",
        [&](const gdx_spline_curve *rec) { return gdx__ParmSplToNurbCurve(flags, model, rec, tol, out); });
}
