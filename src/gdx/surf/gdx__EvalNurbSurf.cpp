// gdx__EvalNurbSurf - the point and partial derivatives of a NURB surface record: the
// record's consistency and the parameters are checked, normalised parameters mapped
// onto the bounds, then the derivatives of the larger requested order are summed.
#include "gdx_eval_private.h"
#include "gdx_surf_private.h"

int gdx__EvalNurbSurf(int flags, const gdx_nurb_surf *rec, int u_order, int v_order, double u, double v,
                      gdx_SurfDerivs out)
{
    if (rec == nullptr || out == nullptr || u_order < 0 || v_order < 0 || u_order > GDX_MAX_SURF_ORDER ||
        v_order > GDX_MAX_SURF_ORDER)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (int status = gdx__CheckNurbSurfRecord(rec))
        return status;
    const int p = rec->u_degree;
    const int q = rec->v_degree;

    const double *U = rec->u_knots;
    const double *V = rec->v_knots;
    if (int status = gdx__CheckUV(flags, &u, &v, U[p], U[rec->num_of_u_knots - p - 1], V[q],
                                  V[rec->num_of_v_knots - q - 1]))
        return status;
    if (flags & GDX_NORMALISED) {
        u = gdx__NormalisedParm(u, rec->u_bounds[0], rec->u_bounds[1]);
        v = gdx__NormalisedParm(v, rec->v_bounds[0], rec->v_bounds[1]);
    }
    const int d = u_order > v_order ? u_order : v_order;
    return gdx__EvalNurbSurfDerivs(flags, rec, d, u, v, out);
}
