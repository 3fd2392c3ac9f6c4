// gdx__ApproxOffsetPlane - the iso-line net of an offset plane: straight lines at the
// offset distance.
#include "gdx__ApproxOffsetLines.h"

int gdx__ApproxOffsetPlane(int flags, const gdx_plane *rec, double d)
{
    (void)flags;
    return gdx__ApproxOffsetNetLines([&](int direction, double t) {
        return gdx__ApproxOffPlaneIsoCurve(GDX_NORMALISED, rec, d, direction, t, 0.0, 1.0);
    });
}
