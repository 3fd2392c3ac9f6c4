// gdx__ExtSurfPoint - the point C(u) + v extrude_vec of an extruded surface, with the
// parameter rules of its evaluator.
#include <cfloat>

#include "gdx_eval_private.h"
#include "gdx_swept_private.h"

int gdx__ExtSurfPoint(int flags, const gdx_ext_surf *rec, double u, double v, double point[3])
{
    if (rec == nullptr || point == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (rec->v_parm > 0.0) {
        // With the normalised flag v in [0, 1] stands for [0, v_parm], as on every other
        // bounded surface; derivatives stay with respect to the height.
        const bool normalised = (flags & GDX_NORMALISED) != 0;
        if (int status = gdx__CheckUV(0, &u, &v, 0.0, 1.0, 0.0, normalised ? 1.0 : rec->v_parm))
            return status;
        if (normalised)
            v = gdx__NormalisedParm(v, 0.0, rec->v_parm);
        gdx_CurveRange range;
        if (int status = gdx_GetCurveRange(0, rec->gen_curve, range))
            return status;
        u = gdx__NormalisedParm(u, range[0], range[1]);
    } else if (int status = gdx__CheckParm(0, &v, -DBL_MAX, DBL_MAX)) {
        // Unbounded: any finite height; u is the generatrix's to check.
        return status;
    }
    double C[1][3];
    if (int status = gdx_EvalCurveDerivs(flags & GDX_LEFT_U, rec->gen_curve, u, 0, C))
        return status;
    for (int k = 0; k < 3; ++k)
        point[k] = C[0][k] + v * rec->extrude_vec[k];
    return 0;
}
