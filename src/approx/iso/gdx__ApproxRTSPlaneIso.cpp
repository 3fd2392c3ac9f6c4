// gdx__ApproxRTSPlaneIso - one iso curve of a trimmed piece of a plane, in the base's
// parameters: a straight line, drawn as its ends (num_u_points evenly spaced points
// under NUM_OF_POINTS).
#include "gdx_approx_private.h"
#include "gdx_iso_private.h"
#include "mth.h"

int gdx__ApproxRTSPlaneIso(int flags, const gdx_plane *rec, const double rect[4], int direction, double value,
                           double start, double end)
{
    (void)flags;
    if (end < start)
        mth_SwapArrays(1, &start, &end);
    int n = 0;
    if (int status = gdx__IsoLineCount(&n))
        return status;
    constexpr gdx__IsoPointFn point = gdx__IsoPointOf<gdx_plane, gdx__PlaneSurfPoint>;
    gdx__IsoSampling s = gdx__RTSIsoSampling(point, rec, rect, direction, value, start, end, n);
    return gdx__IsoSampleClosedForm(s);
}
