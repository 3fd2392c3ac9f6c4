// gdx__ClampParmCurveToBoundsGen - a fitted parameter curve pulled into the parameter range of a stored surface.
#include "gdx_private.h"
#include "gpj_private.h"

int gdx__ClampParmCurveToBoundsGen(int /*flags*/, gdx_nurb_curve *curve, db_ptr surface)
{
    gdx_SurfRange range;
    if (const int status = gdx_GetSurfaceRange(0, surface, range))
        return status;
    return gdx__ClampParmCurveToRange(curve, range);
}
