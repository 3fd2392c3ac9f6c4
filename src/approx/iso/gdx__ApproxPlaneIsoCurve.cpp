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
    constexpr gdx__IsoPointFn point = gdx__IsoPointOf<gdx_plane, gdx__PlaneSurfPoint>;
    gdx__IsoSampling s = gdx__IsoSamplingOf(point, rec, flags, direction, value, start, end, n);
    const double full[4] = {0.0, 0.0, rec->u_parm, rec->v_parm};
    const double unit[4] = {0.0, 0.0, 1.0, 1.0};
    for (int i = 0; i < 4; ++i)
        s.range[i] = normalised ? unit[i] : full[i];
    return gdx__IsoSampleClosedForm(s);
}
