// gdx__ApproxRTSConeIso - one iso curve of a trimmed piece of a cone, in the base's
// parameters.
#include "gdx_approx_private.h"
#include "gdx_iso_private.h"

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
        const double r = gdx__IsoAxisDistance(p, rec->center, rec->axis_vec);
        if (int status = gdx__IsoCircleCount(end - start, r, &n))
            return status;
    }
    gdx__IsoSampling s{};
    s.point = [](int f, const void *r, double u, double v, double p[3]) {
        return gdx__ConeSurfPoint(f, static_cast<const gdx_cone *>(r), u, v, p);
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
    s.fold_u = true;
    return gdx__IsoSampleClosedForm(s);
}
