// gdx__GetPoleFrame - the pole sides, bounds and periods of a surface's parameter rectangle, for the pole-passage repairs.
#include "gdx_private.h"
#include "gpj_private.h"

// Collects the pole sides, bounds, periods and tolerances of a surface into one frame, where index
// 0 is the u direction and index 1 is v. A pole record that is already filled is reused, so the
// surface is examined for poles once per record.
int gdx__GetPoleFrame(db_ptr surface, gdx_PoleRecord *poles, double seam_fraction, gdx__PoleFrame *frame)
{
    if (int status = gdx__FillSurfacePoles(surface, poles))
        return status;
    gdx_SurfRange r;
    if (int status = gdx_GetSurfaceRange(0, surface, r))
        return status;
    const int *side = poles->side;
    gdx__PoleFrame &f = *frame;
    f.lo[0] = r[0], f.lo[1] = r[2];
    f.hi[0] = r[1], f.hi[1] = r[3];
    f.period[0] = r[1] - r[0], f.period[1] = r[3] - r[2];
    // The tolerance scales with the period: a fraction of 0.01 over a u range from 0 to 4 gives
    // 0.04.
    f.tol[0] = seam_fraction * f.period[0], f.tol[1] = seam_fraction * f.period[1];
    f.lo_side[0] = side[GDX_POLE_U_MIN], f.lo_side[1] = side[GDX_POLE_V_MIN];
    f.hi_side[0] = side[GDX_POLE_U_MAX], f.hi_side[1] = side[GDX_POLE_V_MAX];
    return 0;
}
