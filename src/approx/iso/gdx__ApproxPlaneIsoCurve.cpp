// gdx__ApproxPlaneIsoCurve - one iso curve of a plane: a straight line, drawn as its
// ends (num_u_points evenly spaced points under NUM_OF_POINTS).
#include "gdx_approx_private.h"
#include "gdx_iso_private.h"

int gdx__ApproxPlaneIsoCurve(int flags, const gdx_plane *rec, int direction, double value, double start, double end)
{
    const bool normalised = (flags & GDX_NORMALISED) != 0;
    // Normalised values need both extents.
    if (normalised && (rec->u_parm < 0.0 || rec->v_parm < 0.0))
        return mpm_IssueMessage(0, GDX_UNBOUNDEDPLANE, MPM_ERROR);
    int n = 0;
    if (int status = gdx__IsoLineCount(&n))
        return status;
    gdx__IsoSampling s{};
    s.point = [](int f, const void *r, double u, double v, double p[3]) {
        return gdx__PlaneSurfPoint(f, static_cast<const gdx_plane *>(r), u, v, p);
    };
    s.rec = rec;
    s.flags = flags;
    s.direction = direction;
    s.value = value;
    s.start = start;
    s.end = end;
    s.n = n;
    const double full[4] = {0.0, 0.0, rec->u_parm, rec->v_parm};
    const double unit[4] = {0.0, 0.0, 1.0, 1.0};
    for (int i = 0; i < 4; ++i)
        s.range[i] = normalised ? unit[i] : full[i];
    return gdx__IsoSampleClosedForm(s);
}
