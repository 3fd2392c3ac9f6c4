// gdx__EvalSplineSurf - the point and partial derivatives of a spline surface record:
// the patch that holds (u, v), evaluated at the parameters measured from its lower
// breakpoints; the square of the larger requested order is filled.
#include <cstring>

#include "gdx_eval_private.h"

int gdx__EvalSplineSurf(int flags, const gdx_spline_surf *rec, int u_order, int v_order, double u, double v,
                        gdx_SurfDerivs out)
{
    if (rec == nullptr || out == nullptr || u_order < 0 || v_order < 0 || u_order > GDX_MAX_SURF_ORDER ||
        v_order > GDX_MAX_SURF_ORDER)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int p = rec->u_degree;
    const int q = rec->v_degree;
    if (p > GDX_MAX_DEG || q > GDX_MAX_DEG)
        return mpm_IssueMessage(0, GDX_MAXDEGEXCEEDED, MPM_ERROR, GDX_MAX_DEG);
    const int nu = rec->nusegs;
    const int nv = rec->nvsegs;
    const double *ub = rec->ubrkpt;
    const double *vb = rec->vbrkpt;
    if (p < 0 || q < 0 || nu < 1 || nv < 1 || ub == nullptr || vb == nullptr || rec->poly_surf == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

    if (int status = gdx__CheckUV(flags, &u, &v, ub[0], ub[nu], vb[0], vb[nv]))
        return status;
    if (flags & GDX_NORMALISED) {
        u = gdx__NormalisedParm(u, ub[0], ub[nu]);
        v = gdx__NormalisedParm(v, vb[0], vb[nv]);
    }
    int i = 0, j = 0;
    if (int status = gdx__FindSplinePatch(flags, rec, u, v, &i, &j))
        return status;

    const int du = p < u_order ? p : u_order;
    const int dv = q < v_order ? q : v_order;
    gdx__EvalSplinePatch(rec->poly_surf[i][j].patches, p, q, du, dv, u - ub[i], v - vb[j], out);
    const int h = u_order > v_order ? u_order : v_order;
    for (int l = 0; l <= h; ++l)
        for (int k = 0; k <= h; ++k)
            if (k > du || l > dv)
                std::memset(out[gdx_SurfIndex(k, l)], 0, sizeof out[0]);
    return 0;
}
