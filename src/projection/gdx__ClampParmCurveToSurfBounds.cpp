// gdx__ClampParmCurveToSurfBounds - a fitted parameter curve pulled into the bounds of a NURB surface.
#include "gdx_private.h"
#include "gpj_private.h"

int gdx__ClampParmCurveToSurfBounds(int /*flags*/, gdx_nurb_curve *curve, const gdx_nurb_surf *surface)
{
    const gdx_SurfRange range = {surface->u_bounds[0], surface->u_bounds[1], surface->v_bounds[0],
                                 surface->v_bounds[1]};
    return gdx__ClampParmCurveToRange(curve, range);
}
