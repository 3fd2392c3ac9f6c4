// gdx__NurbCurveContinuity - the continuity order of a NURB curve at its distinct
// interior knots and, when closed, at its seam.
#include "gdx_cont_private.h"
#include "gdx_eval_private.h"

int gdx__NurbCurveContinuity(int flags, const gdx_nurb_curve *rec, const gdx_ContTolerances *tol, int *order)
{
    if (rec->degree < 0 || rec->degree > GDX_MAX_DEG || rec->knots == nullptr ||
        rec->num_of_knots != rec->num_of_ctrl_pts + rec->degree + 1)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *order = rec->degree;
    const int side = flags & ~(GDX_NORMALISED | GDX_LEFT_U | GDX_LEFT_V);
    const double *K = rec->knots;
    const int order_k = rec->degree + 1;
    const int first = gdx__FindKnotSpan(0, K, rec->num_of_knots, order_k, rec->bounds[0]) + 1;
    const int last = gdx__FindKnotSpan(0, K, rec->num_of_knots, order_k, rec->bounds[1]);
    double a[GDX_MAX_DEG + 1][3], b[GDX_MAX_DEG + 1][3];
    for (int i = first; i <= last && *order >= 0; ++i) {
        if (K[i] == K[i - 1])
            continue;
        if (const int status = gdx__EvalNurbCurve(side, rec, K[i], *order, a))
            return status;
        if (const int status = gdx__EvalNurbCurve(side | GDX_LEFT_U, rec, K[i], *order, b))
            return status;
        gdx__ScanJoint(flags, tol, a, b, order);
    }
    // The seam: the start of the range is the side after it, the end the side before.
    if (rec->closed && *order >= 0) {
        if (const int status = gdx__EvalNurbCurve(side, rec, rec->bounds[0], *order, a))
            return status;
        if (const int status = gdx__EvalNurbCurve(side | GDX_LEFT_U, rec, rec->bounds[1], *order, b))
            return status;
        gdx__ScanJoint(flags, tol, a, b, order);
    }
    return 0;
}
