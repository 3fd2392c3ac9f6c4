// gdx_GetCurveContinuity - the continuity order of any curve.
#include <algorithm>

#include "gdx_cont_private.h"

namespace {
// An offset curve is one order less smooth than its base (not below -1).
int OffsetOrder(int flags, db_ptr curve, const gdx_ContTolerances *tol, int *order)
{
    return gdx__ScanLocked<const gdx_offset_curve>(curve, "gdx_GetCurveContinuity", [&](const gdx_offset_curve *rec) {
        int base = -1;
        if (const int status = gdx_GetCurveContinuity(flags, rec->curve, tol, &base))
            return status;
        *order = std::max(base - 1, -1);
        return 0;
    });
}
} // namespace

int gdx_GetCurveContinuity(int flags, db_ptr curve, const gdx_ContTolerances *tol, int *order)
{
    switch (gdx_TypeCode(mda_GetEntityTF(curve))) {
    case GDX_CONIC:
    case GDX_ARC:
        *order = 2;
        return 0;
    case GDX_NURB_CURVE:
        return gdx__NurbCurveContinuityDb(flags, curve, tol, order);
    case GDX_SPLINE_CURVE:
        return gdx__SplineCurveContinuityDb(flags, curve, tol, order);
    case GDX_POLYLINE:
        return gdx__PolylineContinuityDb(flags, curve, tol, order);
    case GDX_COMP_CURVE:
        return gdx__CompCurveJointContinuityDb(flags, curve, tol, order);
    case GDX_OFFSET_CURVE:
        return OffsetOrder(flags, curve, tol, order);
    case GDX_TRIM_CURVE:
        // The order of a trim curve is that of the curve it cuts out, which the trim-curve
        // conversion makes; until that is built the query is refused.
        return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTCURVE, MPM_ERROR);
    }
}
