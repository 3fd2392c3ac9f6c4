// gdx__ApproxOffsetExtSurf - the iso-line net of an offset extruded surface: lines along
// the extrusion, and the planar offset of the generating curve moved along it.
#include "gdx__ApproxOffsetLines.h"

int gdx__ApproxOffsetExtSurf(int flags, const gdx_ext_surf *rec, double d)
{
    (void)flags;
    return gdx__ApproxOffsetNetLines([&](int direction, double t) {
        return gdx__ApproxOffExtSurfIsoCurve(0, rec, d, direction, t, 0.0, 1.0);
    });
}
