// gdx__NurbCurveEvalDerivs - the point and derivatives of a NURB curve through its
// per-span evaluator.
#include "bsp_private.h"

// Evaluates the point and the first n derivatives at t. The span and basis values are kept in
// ev->basis and updated by each evaluation, so the evaluator is changed by the call. The kernels
// work on homogeneous coordinates, which are converted to the output last.
int gdx__NurbCurveEvalDerivs(gdx_NurbCurveEval *ev, int flags, double t, int n, gdx_CurveDerivs out)
{
    if (ev == nullptr || ev->rec == nullptr || out == nullptr || n < 0)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const gdx_nurb_curve *rec = ev->rec;
    const bool rational = rec->rational != 0;
    if (rational && n > GDX_MAX_RATIONAL_DERIVS)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int p = rec->degree;
    const int order = p + 1;
    const int K = rec->num_of_knots;
    const double *U = rec->knots;
    // t is passed by address, so the code below must use the value this call leaves in it.
    if (int status = bsp__EvalParm(flags, &t, ev->domain[0], ev->domain[1], rec->bounds))
        return status;
    const bool left = (flags & (GDX_LEFT_U | GDX_LEFT_V)) != 0;
    const int span = gdx__UpdateSpanBasis(&ev->basis, U, K, order, t, left);
    // Only points span - p to span act on a span: 2 to 5 for degree 3 and span 5.
    const double *pts = rec->ctrl_pts + 4 * (span - p);
    const gdx_SpanSteps steps{&ev->basis};
    // This branch writes out[0] alone, which lets gdx__NurbCurveEvalPoint pass a buffer of three
    // doubles.
    if (n == 0) {
        const gdx_H4 h = gdx__WithDegree(p, [&](auto degree) {
            return gdx__CurvePointKernel<decltype(degree)::value>(steps, p, pts, t);
        });
        gdx__CurvePointFromHomogeneous(h, rational, rec->xy_planar != 0, out[0]);
        return 0;
    }
    gdx_H4 h[GDX_MAX_DEG + 1];
    gdx__WithDegree(p, [&](auto degree) {
        gdx__CurveKernel<decltype(degree)::value>(steps, p, pts, t, n, h);
    });
    gdx__CurveFromHomogeneous(h, p, n, rational, rec->xy_planar != 0, out);
    return 0;
}
