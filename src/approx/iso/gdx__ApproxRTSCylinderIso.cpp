// gdx__ApproxRTSCylinderIso - one iso curve of a trimmed piece of a cylinder, in the
// base's parameters.
#include "gdx_approx_private.h"
#include "gdx_iso_private.h"

int gdx__ApproxRTSCylinderIso(int flags, const gdx_cylinder *rec, const double rect[4], int direction, double value,
                              double start, double end)
{
    (void)flags;
    int n = 0;
    if (direction == 0) {
        if (int status = gdx__IsoLineCount(&n))
            return status;
    } else if (int status = gdx__IsoCircleCount(end - start, rec->radius, &n)) {
        return status;
    }
    gdx__IsoSampling s{};
    s.point = [](int f, const void *r, double u, double v, double p[3]) {
        return gdx__CylinderSurfPoint(f, static_cast<const gdx_cylinder *>(r), u, v, p);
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
