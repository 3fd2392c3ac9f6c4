// gdx__ExtSurfToNurbSurf - the NURB form of an extruded surface: its generatrix in NURB
// form swept by the extrusion vector.
#include "gcv_private.h"

int gdx__ExtSurfToNurbSurf(int flags, const gdx_ext_surf *rec, int model, double tol, int limit, void *out)
{
    if (rec == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gcv__NurbCurveUse curve;
    if (const int status = curve.Get(rec->gen_curve, model, tol, limit))
        return status;
    // An unbounded extrusion (v_parm <= 0) keeps its piece over v in [0, 1].
    double E[3] = {rec->extrude_vec[0], rec->extrude_vec[1], rec->extrude_vec[2]};
    if (rec->v_parm > 0.0)
        mth_Scale(3, rec->extrude_vec, rec->v_parm, E);
    gcv__HeldResult result(flags);
    if (const int status = gdx__ExtrudeToNurbSurf(flags, model, E, curve.rec, result.Out()))
        return status;
    if (const int status = result.SetOrigin(1, rec->header.origin))
        return status;
    if (const int status = curve.lock.Release(0))
        return status;
    result.GiveTo(out);
    return 0;
}
