// gdx__RevSurfToNurbSurf - the NURB form of a revolved surface: its generatrix in NURB
// form revolved exactly between its angles.
#include "gcv_private.h"

int gdx__RevSurfToNurbSurf(int flags, const gdx_rev_surf *rec, int model, double tol, int limit, void *out)
{
    if (rec == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gcv__NurbCurveUse curve;
    if (const int status = curve.Get(rec->gen_curve, model, tol, limit))
        return status;
    // The angles in ascending order, as the surface's own v range runs.
    const double a0 = std::min(rec->start_angle, rec->end_angle), a1 = std::max(rec->start_angle, rec->end_angle);
    gcv__HeldResult result(flags);
    if (const int status = gdx__RevolveNurbCurve(flags & ~GDX_CONV_REV_GEN_ALONG_V, model, rec->revolve_pnt,
                                                 rec->revolve_vec, curve.rec, a0, a1, result.Out()))
        return status == GDX_BADDATA ? mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR) : status;
    if (const int status = result.SetOrigin(1, rec->header.origin))
        return status;
    if (const int status = curve.lock.Release(0))
        return status;
    result.GiveTo(out);
    return 0;
}
