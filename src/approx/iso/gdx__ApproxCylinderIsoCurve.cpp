// gdx__ApproxCylinderIsoCurve - one iso curve of a cylinder: a ruling (u fixed) as its
// ends, or the circle at the height v, counted by the radius.
#include "gdx_approx_private.h"
#include "gdx_iso_private.h"
#include "mth.h"

int gdx__ApproxCylinderIsoCurve(int flags, const gdx_cylinder *rec, int direction, double value, double start,
                                double end)
{
    const bool normalised = (flags & GDX_NORMALISED) != 0;
    // A normalised height needs a top.
    if (normalised && rec->top_parm < 0.0)
        return mpm_IssueMessage(0, GDX_UNBOUNDEDCYLINDER, MPM_ERROR);
    int n = 0;
    if (direction == 0) {
        if (int status = gdx__IsoLineCount(&n))
            return status;
    } else if (int status =
                   gdx__IsoCircleCount((end - start) * (normalised ? MTH_TWO_PI : 1.0), rec->radius, &n)) {
        return status;
    }
    constexpr gdx__IsoPointFn point = gdx__IsoPointOf<gdx_cylinder, gdx__CylinderSurfPoint>;
    gdx__IsoSampling s = gdx__IsoSamplingOf(point, rec, flags, direction, value, start, end, n);
    const double full[4] = {0.0, 0.0, MTH_TWO_PI, rec->top_parm};
    const double unit[4] = {0.0, 0.0, 1.0, 1.0};
    for (int i = 0; i < 4; ++i)
        s.range[i] = normalised ? unit[i] : full[i];
    return gdx__IsoSampleClosedForm(s);
}
