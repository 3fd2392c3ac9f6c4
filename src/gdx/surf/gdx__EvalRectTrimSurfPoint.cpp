// gdx__EvalRectTrimSurfPoint - the point of a rectangular trimmed surface.
#include "gdx_eval_private.h"
#include "gdx_surf_private.h"

int gdx__EvalRectTrimSurfPoint(int flags, const gdx_rect_trim_surf *rec, double u, double v, double point[3])
{
    gdx_RectTrimBase base;
    if (int status = gdx__EvalRectTrimSurfBase(rec, &base))
        return status;
    double bu = 0.0, bv = 0.0;
    if (int status = gdx__EvalRectTrimSurfParms(flags, rec, &base, u, v, &bu, &bv))
        return status;
    // Points are continuous: the side and snap flags do not reach the base.
    return gdx_EvalSurfPoint(0, rec->surface, bu, bv, point);
}
