// gdx__EvalExtSurfDerivs - the point and partial derivatives of an extruded surface,
// S(u, v) = C(u) + v E with E = extrude_vec. With v_parm > 0 the surface is bounded:
// u in [0, 1] stands for the generatrix's range and v runs over [0, v_parm]; otherwise
// u is the generatrix's own parameter and v is unbounded.
#include <cfloat>

#include "gdx_eval_private.h"
#include "gdx_swept_private.h"

int gdx__EvalExtSurfDerivs(int flags, const gdx_ext_surf *rec, int order, double u, double v, gdx_SurfDerivs out)
{
    if (int status = gdx__CheckSweptArgs(rec, order, out))
        return status;
    double L = 1.0;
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
        L = range[1] - range[0];
    } else if (int status = gdx__CheckParm(0, &v, -DBL_MAX, DBL_MAX)) {
        // Unbounded: any finite height; u is the generatrix's to check.
        return status;
    }

    const int nd = order < GDX__SWEPT_MAX_ORDER ? order : GDX__SWEPT_MAX_ORDER;
    double C[GDX__SWEPT_MAX_ORDER + 1][3] = {};
    if (int status = gdx_EvalCurveDerivs(flags & GDX_LEFT_U, rec->gen_curve, u, nd, C))
        return status;

    gdx__SweptDerivs d = {};
    double f = 1.0;
    for (int i = 0; i <= GDX__SWEPT_MAX_ORDER; ++i) {
        for (int k = 0; k < 3; ++k)
            d[i][0][k] = f * C[i][k];
        f *= L;
    }
    for (int k = 0; k < 3; ++k) {
        d[0][0][k] += v * rec->extrude_vec[k];
        d[0][1][k] = rec->extrude_vec[k];
    }
    gdx__StoreSurfDerivs(order, GDX__SWEPT_MAX_ORDER, d, out);
    return 0;
}
