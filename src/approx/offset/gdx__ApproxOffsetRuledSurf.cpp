// gdx__ApproxOffsetRuledSurf - the iso-line net of an offset ruled surface: offset
// rulings, and offset curves between the rails at the parameters of both rails.
#include "gdx__ApproxOffsetLines.h"

int gdx__ApproxOffsetRuledSurf(int flags, const gdx_ruled_surf *rec, double d)
{
    (void)flags;
    return gdx__ApproxOffsetNetLines([&](int direction, double t) {
        return gdx__ApproxOffRuledSurfIsoCurve(0, rec, d, direction, t, 0.0, 1.0);
    });
}
