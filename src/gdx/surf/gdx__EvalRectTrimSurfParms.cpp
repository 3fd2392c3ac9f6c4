// gdx__EvalRectTrimSurfParms - the base parameters of a point of a rectangular trimmed
// surface.
#include "gdx_eval_private.h"
#include "gdx_surf_private.h"

// Scales normalised parameters by the trim lengths, then maps each direction on its own to the
// base's parameter. The base data must first be filled by gdx__EvalRectTrimSurfBase from the same
// rec.
int gdx__EvalRectTrimSurfParms(int flags, const gdx_rect_trim_surf *rec, const gdx_RectTrimBase *base, double u,
                               double v, double *bu, double *bv)
{
    if (flags & GDX_NORMALISED) {
        u = gdx__NormalisedParm(u, 0.0, base->Lu);
        v = gdx__NormalisedParm(v, 0.0, base->Lv);
    }
    const double ut[2] = {rec->u0, rec->u1};
    const double vt[2] = {rec->v0, rec->v1};
    const double ur[2] = {base->range[0], base->range[1]};
    const double vr[2] = {base->range[2], base->range[3]};
    if (int status = gdx__TrimToBaseParm(0, u, base->u_closed, rec->u_sense, ut, ur, bu))
        return status;
    // bu may already be set when this mapping fails, so use the pair only on status 0.
    return gdx__TrimToBaseParm(0, v, base->v_closed, rec->v_sense, vt, vr, bv);
}
