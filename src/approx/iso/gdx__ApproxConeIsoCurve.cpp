// gdx__ApproxConeIsoCurve - one iso curve of a cone: a ruling (u fixed) as its ends, or
// the circle at the height v, counted by its distance from the axis.
#include "gdx_approx_private.h"
#include "gdx_iso_private.h"
#include "mth.h"

int gdx__ApproxConeIsoCurve(int flags, const gdx_cone *rec, int direction, double value, double start, double end)
{
    const bool normalised = (flags & GDX_NORMALISED) != 0;
    // A normalised height needs a top.
    if (normalised && rec->top_parm < 0.0)
        return mpm_IssueMessage(0, GDX_UNBOUNDEDCONE, MPM_ERROR);
    int n = 0;
    if (direction == 0) {
        if (int status = gdx__IsoLineCount(&n))
            return status;
    } else {
        double p[3];
        if (int status = gdx__ConeSurfPoint(flags, rec, 0.0, value, p))
            return status;
        const double r = gdx__IsoAxisDistance(p, rec->center, rec->axis_vec);
        if (int status = gdx__IsoCircleCount((end - start) * (normalised ? MTH_TWO_PI : 1.0), r, &n))
            return status;
    }
    constexpr gdx__IsoPointFn point = gdx__IsoPointOf<gdx_cone, gdx__ConeSurfPoint>;
    gdx__IsoSampling s = gdx__IsoSamplingOf(point, rec, flags, direction, value, start, end, n);
    const double full[4] = {0.0, 0.0, MTH_TWO_PI, rec->top_parm};
    const double unit[4] = {0.0, 0.0, 1.0, 1.0};
    for (int i = 0; i < 4; ++i)
        s.range[i] = normalised ? unit[i] : full[i];
    return gdx__IsoSampleClosedForm(s);
}
