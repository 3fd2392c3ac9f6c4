// gdx__ApproxSphereIsoCurve - one iso curve of a sphere: a meridian (u fixed, along the
// latitude v over -pi/2 .. pi/2) or a parallel (v fixed, along the longitude u), both
// counted by the radius.
#include "gdx_approx_private.h"
#include "gdx_iso_private.h"
#include "mth.h"

int gdx__ApproxSphereIsoCurve(int flags, const gdx_sphere *rec, int direction, double value, double start, double end)
{
    const bool normalised = (flags & GDX_NORMALISED) != 0;
    const double scale = normalised ? (direction == 0 ? MTH_PI : MTH_TWO_PI) : 1.0;
    int n = 0;
    if (int status = gdx__IsoCircleCount((end - start) * scale, rec->radius, &n))
        return status;
    constexpr gdx__IsoPointFn point = gdx__IsoPointOf<gdx_sphere, gdx__SphereSurfPoint>;
    gdx__IsoSampling s = gdx__IsoSamplingOf(point, rec, flags, direction, value, start, end, n);
    const double full[4] = {0.0, -MTH_HALF_PI, MTH_TWO_PI, MTH_HALF_PI};
    const double unit[4] = {0.0, 0.0, 1.0, 1.0};
    for (int i = 0; i < 4; ++i)
        s.range[i] = normalised ? unit[i] : full[i];
    return gdx__IsoSampleClosedForm(s);
}
