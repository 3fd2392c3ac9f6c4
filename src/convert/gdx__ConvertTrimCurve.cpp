// gdx__ConvertTrimCurve - the trimmed piece of a base curve in the trim's direction: one
// worker per base type.
#include "gcv_private.h"

// Reads the base's type code and passes the call on unchanged to the worker for that type, whose
// status is returned as is. The offset-curve worker calls back into this function for its own base
// when the range crosses the seam, so conversions can nest.
int gdx__ConvertTrimCurve(int flags, db_ptr base, double t0, double t1, int sense, int model, void *out)
{
    // Tested here for all types at once, before a worker can build a piece it could not hand back.
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    switch (gdx_TypeCode(mda_GetEntityTF(base))) {
    case GDX_CONIC:
        return gdx__ConvertTrimConicToConic(flags, base, t0, t1, sense, model, out);
    case GDX_NURB_CURVE:
        return gdx__ConvertTrimNurbToNurbCurve(flags, base, t0, t1, sense, model, out);
    case GDX_ARC:
        return gdx__ConvertTrimArcToArc(flags, base, t0, t1, sense, model, out);
    case GDX_SPLINE_CURVE:
        return gdx__ConvertTrimSplineToSplineCrv(flags, base, t0, t1, sense, model, out);
    case GDX_POLYLINE:
        return gdx__ConvertTrimPolyToPolyline(flags, base, t0, t1, sense, model, out);
    case GDX_COMP_CURVE:
        return gdx__ConvertTrimCompToCompCrv(flags, base, t0, t1, sense, model, out);
    case GDX_OFFSET_CURVE:
        return gdx__ConvertTrimOffToOffsetCrv(flags, base, t0, t1, sense, model, out);
    case GDX_TRIM_CURVE:
        return gdx__ConvertTrimTcToTc(flags, base, t0, t1, sense, model, out);
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTCURVE, MPM_ERROR);
    }
}
