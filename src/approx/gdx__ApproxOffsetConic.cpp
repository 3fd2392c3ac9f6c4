// gdx__ApproxOffsetConic - the linear approximation of the offset of a conic: taken in
// the conic's own plane, chordal or per segment, or a fixed number of points evenly
// spaced in the parameter, then turned by the conic's angle and placed by its matrix.
#include <cmath>

#include "gdx_approx_private.h"
#include "gdx_eval_private.h"
#include "mth.h"

namespace {

// Turns and places the points first .. num_points - 1 made in the conic's own plane.
int Place(const gdx_conic *rec, int first, bool any_angle)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (any_angle ? rec->angle != 0.0 : std::fabs(rec->angle) > GDX_NORM_LOW)
        for (int i = first; i < ws->num_points; ++i)
            mth_Rotate2D(rec->angle, ws->points[i], ws->points[i]);
    if (rec->matrix != nullptr)
        return gdx__TransformPoints(0, ws->num_points - first, rec->matrix, ws->points + first, ws->points + first);
    return 0;
}

} // namespace

int gdx__ApproxOffsetConicLocal(const gdx_conic *rec, const double normal[3], double distance, double t0,
                                double t1)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (int status = gdx__ApproxEnsureCapacity(0, 2))
        return status;
    // The points are made in the conic's own plane and placed afterwards, so they form a
    // block of their own that the point filter does not join to the points before.
    const int32_t saved_start = ws->chain_start;
    ws->chain_start = ws->num_points;
    const int first = ws->num_points;
    const double range[2] = {t0, t1};
    double p[3];
    gdx__OffsetConicFormPoint(rec->coeffs, 2, rec->crvtyp, normal, distance, t0, p);
    int status = gdx__ApproxAddCurvePoint(p, 0.0, t0, range[0], range[1]);
    if (status == 0)
        status = gdx__ApproxOffsetSpan(rec->coeffs, 2, t0, t1, 0.0, range, rec->crvtyp, normal, distance);
    ws->chain_start = saved_start;
    // The points written so far are placed also after a failure.
    const int placed = Place(rec, first, false);
    return status ? status : placed;
}

int gdx__ApproxOffsetConic(int /*flags*/, const gdx_conic *rec, const double normal[3], double distance, double t0,
                           double t1)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (rec->crvtyp != GDX_CONIC_PARABOLA && rec->crvtyp != GDX_CONIC_ELLIPSE && rec->crvtyp != GDX_CONIC_HYPERBOLA)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // The normal seen from the conic's own plane: the placement undone, then the angle.
    double n[3] = {normal[0], normal[1], normal[2]};
    if (rec->matrix != nullptr)
        gdx__TransformPoints(GDX_XFORM_INVERSE | GDX_XFORM_DIRECTION, 1, rec->matrix, &n, &n);
    if (rec->angle != 0.0)
        mth_Rotate2D(-rec->angle, n, n);
    mth_Normalize(3, n, n);
    if (ws->method == GDX_TOLERANCE || ws->method == GDX_NUM_OF_POINTS_PER_SEG)
        return gdx__ApproxOffsetConicLocal(rec, n, distance, t0, t1);

    const int count = ws->settings->num_u_points < 2 ? 2 : ws->settings->num_u_points;
    if (int status = gdx__ApproxEnsureCapacity(0, count))
        return status;
    const int first = ws->num_points;
    int status = 0;
    for (int i = 0; i < count && status == 0; ++i) {
        const double s = i == count - 1 ? 1.0 : static_cast<double>(i) / (count - 1);
        const double t = i == 0 ? t0 : i == count - 1 ? t1 : (1 - s) * t0 + s * t1;
        double p[3];
        gdx__OffsetConicFormPoint(rec->coeffs, 2, rec->crvtyp, n, distance, t, p);
        status = gdx__ApproxPutCurvePoint(p, s, 0.0, 1.0);
    }
    const int placed = Place(rec, first, true);
    return status ? status : placed;
}
