// gdx__EvalNurbSurf - the point and partial derivatives of a NURB surface record: the
// record's consistency and the parameters are checked, normalised parameters mapped
// onto the bounds, then the derivatives of the larger requested order are summed.
#include "gdx_eval_private.h"

namespace {
// 1 when one direction of the record can be evaluated: degree, knot count and control
// count agree and the knot domain is not empty.
bool direction_ok(int degree, int num_knots, int num_ctrl, const double *knots)
{
    const int order = degree + 1;
    return degree >= 0 && knots != nullptr && num_ctrl >= order && num_knots == num_ctrl + order &&
           knots[degree] < knots[num_knots - order];
}
} // namespace

int gdx__EvalNurbSurf(int flags, const gdx_nurb_surf *rec, int u_order, int v_order, double u, double v,
                      gdx_SurfDerivs out)
{
    if (rec == nullptr || out == nullptr || u_order < 0 || v_order < 0 || u_order > GDX_MAX_SURF_ORDER ||
        v_order > GDX_MAX_SURF_ORDER)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int p = rec->u_degree;
    const int q = rec->v_degree;
    if (p > GDX_MAX_DEG || q > GDX_MAX_DEG)
        return mpm_IssueMessage(0, GDX_MAXDEGEXCEEDED, MPM_ERROR, GDX_MAX_DEG);
    if (rec->ctrl_pts == nullptr ||
        !direction_ok(p, rec->num_of_u_knots, rec->num_of_u_ctrl_pts, rec->u_knots) ||
        !direction_ok(q, rec->num_of_v_knots, rec->num_of_v_ctrl_pts, rec->v_knots))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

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
