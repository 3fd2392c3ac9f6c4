// gdx__IsoSampleClosedForm - evenly spaced points of an iso curve of a closed-form
// surface, written straight into the current workspace with their parameters.
#include "gdx_approx_private.h"
#include "gdx_iso_private.h"
#include "mth.h"

namespace {
// An angle past either end of [0, 2 pi] by less than a turn, brought back into it.
double fold_angle(double a)
{
    if (a < 0.0)
        return a + MTH_TWO_PI;
    if (a > MTH_TWO_PI)
        return a - MTH_TWO_PI;
    return a;
}
} // namespace

int gdx__IsoSampleClosedForm(const gdx__IsoSampling &s)
{
    if (int status = gdx__IsoMakeRoom(s.n))
        return status;
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    for (int k = 0; k < s.n; ++k) {
        const double c = gdx__IsoStep(s.start, s.end, k, s.n);
        const double u = s.direction == 0 ? s.value : c;
        const double v = s.direction == 0 ? c : s.value;
        double eu = u, ev = v;
        if (s.fold_u)
            eu = fold_angle(eu);
        if (s.fold_v)
            ev = fold_angle(ev);
        if (int status = s.point(s.flags, s.rec, eu, ev, ws->points[ws->num_points]))
            return status;
        ++ws->num_points;
        int status = 0;
        if (s.signed_ranges)
            status = gdx__ApproxStoreSurfParm(gdx__IsoNormalise(u, s.range[0], s.range[2]),
                                              gdx__IsoNormalise(v, s.range[1], s.range[3]), 0.0, 0.0, 1.0, 1.0);
        else
            status = gdx__ApproxStoreSurfParm(u, v, s.range[0], s.range[1], s.range[2], s.range[3]);
        if (status)
            return status;
    }
    return 0;
}
