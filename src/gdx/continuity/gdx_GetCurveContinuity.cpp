// gdx_GetCurveContinuity - the continuity order of any curve.
#include <algorithm>

#include "gcv.h"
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

// A trim curve is as smooth as the piece it cuts out: that piece, made and stored in the
// trim curve's model, is asked and deleted again.
int TrimOrder(int flags, db_ptr curve, const gdx_ContTolerances *tol, int *order)
{
    db_ptr piece = MDA_NULL_PTR;
    if (const int status = gdx_ConvertTrimCurve(GDX_CONV_STORE, curve, mda_PtrModel(curve), &piece))
        return status;
    const int status = gdx_GetCurveContinuity(flags, piece, tol, order);
    const int deleted = gdx_DeleteEntityTree(0, piece);
    return status != 0 ? status : deleted;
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
        return TrimOrder(flags, curve, tol, order);
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTCURVE, MPM_ERROR);
    }
}
