// gdx__EvalRectTrimSurfBase - what every evaluation of a rectangular trimmed surface
// needs of its base: closed flags, ranges and the trim lengths.
#include "gdx_eval_private.h"
#include "gdx_surf_private.h"

int gdx__EvalRectTrimSurfBase(const gdx_rect_trim_surf *rec, gdx_RectTrimBase *base)
{
    if (int status = gdx_IsSurfaceClosed(0, rec->surface, &base->u_closed, &base->v_closed))
        return status;
    if (int status = gdx_GetSurfaceRange(0, rec->surface, base->range))
        return status;
    const double ut[2] = {rec->u0, rec->u1};
    const double vt[2] = {rec->v0, rec->v1};
    const double ur[2] = {base->range[0], base->range[1]};
    const double vr[2] = {base->range[2], base->range[3]};
    if (int status = gdx__BaseToTrimParm(0, rec->u1, base->u_closed, rec->u_sense, ut, ur, &base->Lu))
        return status;
    return gdx__BaseToTrimParm(0, rec->v1, base->v_closed, rec->v_sense, vt, vr, &base->Lv);
}
