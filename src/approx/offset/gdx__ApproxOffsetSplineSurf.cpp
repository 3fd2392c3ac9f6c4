// gdx__ApproxOffsetSplineSurf - the iso-line net of an offset spline surface.
#include "gdx__ApproxOffsetLines.h"

int gdx__ApproxOffsetSplineSurf(int flags, const gdx_spline_surf *rec, double d)
{
    (void)flags;
    if (rec->nusegs < 1 || rec->nvsegs < 1)
        return 0;
    return gdx__ApproxOffsetNetLines([&](int direction, double t) {
        return gdx__ApproxOffSplineSurfIsoCurve(GDX_NORMALISED, rec, d, direction, t, 0.0, 1.0);
    });
}
