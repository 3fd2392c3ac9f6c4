// gdx__ApproxRTSSphereIso - one iso curve of a trimmed piece of a sphere, in the base's
// parameters.
#include "gdx_approx_private.h"
#include "gdx_iso_private.h"

// Counts points for an arc of the sphere's radius in either direction, then fills the sampling
// field by field for the shared closed-form sampler.
int gdx__ApproxRTSSphereIso(int flags, const gdx_sphere *rec, const double rect[4], int direction, double value,
                            double start, double end)
{
    (void)flags;
    int n = 0;
    if (int status = gdx__IsoCircleCount(end - start, rec->radius, &n))
        return status;
    gdx__IsoSampling s{};
    s.point = [](int f, const void *r, double u, double v, double p[3]) {
        return gdx__SphereSurfPoint(f, static_cast<const gdx_sphere *>(r), u, v, p);
    };
    s.rec = rec;
    s.direction = direction;
    s.value = value;
    s.start = start;
    s.end = end;
    s.n = n;
    // The middle two entries change places: rect {0, 2, -1, 1} becomes range {0, -1, 2, 1}, both
    // lower corners first.
    s.range[0] = rect[0];
    s.range[1] = rect[2];
    s.range[2] = rect[1];
    s.range[3] = rect[3];
    // A trim end can lie below its start: u0 = 1, u1 = 2 with u_sense 0 ends at 2 - 2 pi.
    s.signed_ranges = true;
    s.fold_u = true;
    return gdx__IsoSampleClosedForm(s);
}
