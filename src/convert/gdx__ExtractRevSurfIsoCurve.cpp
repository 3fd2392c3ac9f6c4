// gdx__ExtractRevSurfIsoCurve - the iso curve of a surface of revolution: the generatrix
// turned to the angle along u, a parallel circle (a point on the axis) along v.
#include "gcv_private.h"

int gdx__ExtractRevSurfIsoCurve(int flags, const gdx_rev_surf *rec, int model, double value, void **result)
{
    if (!(flags & GDX_CONV_ISO_ALONG_V)) {
        mth_Matrix34 turn;
        if (const int status = gdx__RotationMatrixAboutAxis(0, rec->revolve_pnt, rec->revolve_vec, value, &turn))
            return status;
        return gcv__IsoCurveCopy(flags, rec->gen_curve, rec->header.origin, &turn, false, model, result,
                                 "gdx__ExtractRevSurfIsoCurve", 283);
    }
    double P[3], axis[3], foot[3], rho = 0.0;
    if (const int status = gdx__RevSurfPoint(0, rec, value, rec->start_angle, P))
        return status;
    if (mth_Normalize(3, rec->revolve_vec, axis) != 0)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    mth_FootOnLine(rec->revolve_pnt, axis, P, &rho, foot);
    if (rho < gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL))
        return gcv__IsoPoint(flags, rec->header.origin, foot, model, result);
    // The frame turned back by the start angle, so that the arc's angle is the surface's.
    double xh[3], yh[3], x[3], y[3], s = 0.0, c = 1.0;
    mth_Sub(3, P, foot, xh);
    mth_Normalize(3, xh, xh);
    mth_Cross(axis, xh, yh);
    mth_Normalize(3, yh, yh);
    mth_SinCos(rec->start_angle, &s, &c);
    for (int k = 0; k < 3; ++k) {
        x[k] = c * xh[k] - s * yh[k];
        y[k] = s * xh[k] + c * yh[k];
    }
    return gcv__IsoArc(flags, rec->header.origin, x, y, axis, foot, rho, rec->start_angle, rec->end_angle, model,
                       result);
}
