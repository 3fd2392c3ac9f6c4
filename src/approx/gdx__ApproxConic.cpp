// gdx__ApproxConic - the chordal approximation of a parabola, ellipse or hyperbola over
// its range, turned by its angle and placed by its matrix.
#include <cmath>

#include "gdx_approx_private.h"
#include "gdx_eval_private.h"
#include "mth.h"

int gdx__ApproxConic(const gdx_conic *rec)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (int status = gdx__ApproxEnsureCapacity(0, 2))
        return status;
    // The conic's points are made in its own plane and placed afterwards, so they form a
    // block of their own that the point filter does not join to the points before.
    const int32_t saved_start = ws->chain_start;
    ws->chain_start = ws->num_points;
    const int first = ws->num_points;
    const double range[2] = {rec->t0, rec->t1};
    double p[3];
    gdx__EvalConicForm(rec->coeffs, 2, rec->t0, p, rec->crvtyp);
    int status = gdx__ApproxAddCurvePoint(p, 0.0, rec->t0, range[0], range[1]);
    if (status == 0)
        status = gdx__ApproxPolySegment(rec->coeffs, 2, rec->t0, rec->t1, 0.0, range, rec->crvtyp);
    ws->chain_start = saved_start;
    // The points written so far are placed also after a failure.
    if (std::fabs(rec->angle) > GDX_NORM_LOW)
        for (int i = first; i < ws->num_points; ++i)
            mth_Rotate2D(rec->angle, ws->points[i], ws->points[i]);
    if (rec->matrix != nullptr)
        gdx__TransformPoints(0, ws->num_points - first, rec->matrix, ws->points + first, ws->points + first);
    return status;
}
