// gdx__ApproxRTSCylinderIso - one iso curve of a trimmed piece of a cylinder, in the
// base's parameters.
#include "gdx_approx_private.h"
#include "gdx_iso_private.h"

int gdx__ApproxRTSCylinderIso(int flags, const gdx_cylinder *rec, const double rect[4], int direction, double value,
                              double start, double end)
{
    (void)flags;
    int n = 0;
    if (direction == 0) {
        if (int status = gdx__IsoLineCount(&n))
            return status;
    } else if (int status = gdx__IsoCircleCount(end - start, rec->radius, &n)) {
        return status;
    }
    constexpr gdx__IsoPointFn point = gdx__IsoPointOf<gdx_cylinder, gdx__CylinderSurfPoint>;
    gdx__IsoSampling s = gdx__RTSIsoSampling(point, rec, rect, direction, value, start, end, n);
    s.fold_u = true;
    return gdx__IsoSampleClosedForm(s);
}
