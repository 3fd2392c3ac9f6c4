// gdx__ApproxRTSConeIso - one iso curve of a trimmed piece of a cone, in the base's
// parameters.
#include "gdx_approx_private.h"
#include "gdx_iso_private.h"

// Picks a point count for a ruling or a circle, then hands the sampling over the trim rectangle to
// the shared closed-form sampler.
int gdx__ApproxRTSConeIso(int flags, const gdx_cone *rec, const double rect[4], int direction, double value,
                          double start, double end)
{
    (void)flags;
    int n = 0;
    if (direction == 0) {
        if (int status = gdx__IsoLineCount(&n))
            return status;
    } else {
        double p[3];
        if (int status = gdx__ConeSurfPoint(0, rec, 0.0, value, p))
            return status;
        // The circle's radius changes with the height, so it is measured from a surface point at u
        // = 0.
        const double r = gdx__IsoAxisDistance(p, rec->center, rec->axis_vec);
        if (int status = gdx__IsoCircleCount(end - start, r, &n))
            return status;
    }
    constexpr gdx__IsoPointFn point = gdx__IsoPointOf<gdx_cone, gdx__ConeSurfPoint>;
    gdx__IsoSampling s = gdx__RTSIsoSampling(point, rec, rect, direction, value, start, end, n);
    // The rectangle may cross the seam: u0 = 5 and u1 = 1 with u_sense set end at 1 + 2 pi.
    s.fold_u = true;
    return gdx__IsoSampleClosedForm(s);
}
