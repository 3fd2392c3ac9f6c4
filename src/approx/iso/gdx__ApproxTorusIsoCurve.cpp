// gdx__ApproxTorusIsoCurve - one iso curve of a torus: u runs around the tube, v around
// the axis. A curve along v (u fixed) is a circle of radius R + r cos u about the axis
// and is counted by that radius; a curve along u is a circle of the minor radius.
#include <cmath>

#include "gdx_approx_private.h"
#include "gdx_iso_private.h"
#include "mth.h"

int gdx__ApproxTorusIsoCurve(int flags, const gdx_torus *rec, int direction, double value, double start, double end)
{
    const bool normalised = (flags & GDX_NORMALISED) != 0;
    const double scale = normalised ? MTH_TWO_PI : 1.0;
    const double radius = direction == 0 ? rec->maj_radius + rec->min_radius * std::cos(value * scale)
                                         : rec->min_radius;
    int n = 0;
    if (int status = gdx__IsoCircleCount((end - start) * scale, radius, &n))
        return status;
    constexpr gdx__IsoPointFn point = gdx__IsoPointOf<gdx_torus, gdx__TorusSurfPoint>;
    gdx__IsoSampling s = gdx__IsoSamplingOf(point, rec, flags, direction, value, start, end, n);
    const double full[4] = {0.0, 0.0, MTH_TWO_PI, MTH_TWO_PI};
    const double unit[4] = {0.0, 0.0, 1.0, 1.0};
    for (int i = 0; i < 4; ++i)
        s.range[i] = normalised ? unit[i] : full[i];
    return gdx__IsoSampleClosedForm(s);
}
