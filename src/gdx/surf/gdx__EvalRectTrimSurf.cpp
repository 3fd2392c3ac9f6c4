// gdx__EvalRectTrimSurf - the partial derivatives of a rectangular trimmed surface: the
// base's, with the signs of the directions that run against the base's.
#include "gdx_eval_private.h"
#include "gdx_surf_private.h"

int gdx__EvalRectTrimSurf(int flags, const gdx_rect_trim_surf *rec, int order, double u, double v,
                          gdx_SurfDerivs out)
{
    gdx_RectTrimBase base;
    if (int status = gdx__EvalRectTrimSurfBase(rec, &base))
        return status;
    double bu = 0.0, bv = 0.0;
    if (int status = gdx__EvalRectTrimSurfParms(flags, rec, &base, u, v, &bu, &bv))
        return status;
    // A direction that runs backwards along the base reverses the side of a knot too.
    const bool flip_u = rec->u_sense == 0;
    const bool flip_v = rec->v_sense == 0;
    int base_flags = flags & ~GDX_NORMALISED;
    if (flip_u)
        base_flags ^= GDX_LEFT_U;
    if (flip_v)
        base_flags ^= GDX_LEFT_V;
    if (int status = gdx_EvalSurfDerivs(base_flags, rec->surface, bu, bv, order, out))
        return status;
    if (!flip_u && !flip_v)
        return 0;
    for (int j = 0; j <= order; ++j)
        for (int i = 0; i <= order - j; ++i) {
            const bool odd = ((flip_u ? i : 0) + (flip_v ? j : 0)) % 2 != 0;
            if (odd) {
                double *e = out[gdx_SurfIndex(i, j)];
                e[0] = -e[0];
                e[1] = -e[1];
                e[2] = -e[2];
            }
        }
    return 0;
}
