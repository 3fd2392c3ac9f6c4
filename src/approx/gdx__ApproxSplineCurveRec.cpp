// gdx__ApproxSplineCurveRec - the linear approximation of a spline curve: a fixed number
// of points evenly spaced over its breakpoint range, or segment by segment through
// gdx__ApproxSplineCurve.
#include "gdx_approx_private.h"
#include "gdx_eval_private.h"

// Validates a spline curve record, then samples it evenly or hands it to gdx__ApproxSplineCurve,
// which reads the record without checks of its own. Even sampling serves the fixed count, and the
// count-or-linear method from degree 2 up; a lower degree goes segment by segment.
int gdx__ApproxSplineCurveRec(int /*flags*/, const gdx_spline_curve *rec)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (rec == nullptr || rec->degree < 0 || rec->degree > GDX_MAX_DEG || rec->order != rec->degree + 1 ||
        !gdx__SplineCurveShapeOk(rec))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (!(ws->method == GDX_NUM_OF_POINTS || (ws->method == GDX_NUM_OF_POINTS_OR_LINEAR && rec->degree >= 2)))
        return gdx__ApproxSplineCurve(rec);

    const int n = ws->settings->num_u_points < 2 ? 2 : ws->settings->num_u_points;
    if (int status = gdx__ApproxEnsureCapacity(0, n))
        return status;
    const double *t = rec->t;
    const double start = t[0], end = t[rec->nsegs];
    int seg = 0;
    for (int i = 0; i < n; ++i) {
        const double s = i == n - 1 ? 1.0 : static_cast<double>(i) / (n - 1);
        const double u = i == 0 ? start : i == n - 1 ? end : start + s * (end - start);
        // u only grows, so seg never has to go back. A u on a break point stays in the segment
        // ending there: with breaks 0, 1, 3, u = 1 is evaluated in segment 0 at local parameter 1.
        while (seg < rec->nsegs - 1 && u > t[seg + 1])
            ++seg;
        double p[3];
        gdx__EvalConicForm(rec->xyz_coefs[seg], rec->degree, u - t[seg], p, GDX_CONIC_POLYNOMIAL);
        if (int status = gdx__ApproxPutCurvePoint(p, s, 0.0, 1.0))
            return status;
    }
    return 0;
}
