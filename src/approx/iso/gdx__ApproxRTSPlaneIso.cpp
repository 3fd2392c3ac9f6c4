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
    gdx__IsoSampling s{};
    s.point = [](int f, const void *r, double u, double v, double p[3]) {
        return gdx__PlaneSurfPoint(f, static_cast<const gdx_plane *>(r), u, v, p);
    };
    s.rec = rec;
    s.direction = direction;
    s.value = value;
    s.start = start;
    s.end = end;
    s.n = n;
    s.range[0] = rect[0];
    s.range[1] = rect[2];
    s.range[2] = rect[1];
    s.range[3] = rect[3];
    s.signed_ranges = true;
    return gdx__IsoSampleClosedForm(s);
}
