// gdx__ApproxRTSTorusIso - one iso curve of a trimmed piece of a torus, in the base's
// parameters, counted as on the whole torus.
#include <cmath>

#include "gdx_approx_private.h"
#include "gdx_iso_private.h"

int gdx__ApproxRTSTorusIso(int flags, const gdx_torus *rec, const double rect[4], int direction, double value,
                           double start, double end)
{
    (void)flags;
    const double radius = direction == 0 ? rec->maj_radius + rec->min_radius * std::cos(value) : rec->min_radius;
    int n = 0;
    if (int status = gdx__IsoCircleCount(end - start, radius, &n))
        return status;
    constexpr gdx__IsoPointFn point = gdx__IsoPointOf<gdx_torus, gdx__TorusSurfPoint>;
    gdx__IsoSampling s = gdx__RTSIsoSampling(point, rec, rect, direction, value, start, end, n);
    s.fold_u = s.fold_v = true;
    return gdx__IsoSampleClosedForm(s);
}
