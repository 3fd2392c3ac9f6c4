// gdx__ApproxSplineCurve - the segment-wise approximation of a spline curve: each
// polynomial segment through gdx__ApproxPolySegment; under the chord tolerance a segment
// that does not start where the last one ended is joined by a straight jump.
#include "gdx_approx_private.h"
#include "gdx_eval_private.h"

int gdx__ApproxSplineCurve(const gdx_spline_curve *rec)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (int status = gdx__ApproxEnsureCapacity(0, 2))
        return status;
    const int32_t saved_start = ws->chain_start;
    const double *t = rec->t;
    const int m = rec->order;
    const double range[2] = {t[0], t[rec->nsegs]};
    const double pnt_tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    // The start point of a segment: its constant coefficients.
    const auto start_point = [&](int i, double p[3]) {
        p[0] = rec->xyz_coefs[i][0];
        p[1] = rec->xyz_coefs[i][m];
        p[2] = rec->xyz_coefs[i][2 * m];
    };
    double p[3];
    start_point(0, p);
    int status = gdx__ApproxAddCurvePoint(p, 0.0, t[0], range[0], range[1]);
    for (int i = 0; status == 0 && i < rec->nsegs; ++i) {
        if (ws->method == GDX_TOLERANCE && i > 0) {
            start_point(i, p);
            const double *last = ws->points[ws->num_points - 1];
            const double d[3] = {p[0] - last[0], p[1] - last[1], p[2] - last[2]};
            if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] > pnt_tol * pnt_tol) {
                status = gdx__ApproxAddCurvePoint(p, 0.0, t[i], range[0], range[1]);
                if (status)
                    break;
                mpm_IssueMessage(0, GDX_DISCONTINUOUS, MPM_WARNING, i, i + 1);
            }
        }
        status = gdx__ApproxPolySegment(rec->xyz_coefs[i], rec->degree, 0.0, t[i + 1] - t[i], t[i], range,
                                        GDX_CONIC_POLYNOMIAL);
    }
    ws->chain_start = saved_start;
    return status;
}
