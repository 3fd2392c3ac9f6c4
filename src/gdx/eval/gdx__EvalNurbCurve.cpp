// gdx__EvalNurbCurve - the point and derivatives of a NURB curve record: the basis
// functions once, then the derivative control points by repeated differencing.
#include "bsp.h"
#include "gdx_eval_private.h"

namespace {
constexpr int kTable = GDX_MAX_DEG + 1;
}

int gdx__EvalNurbCurve(int flags, const gdx_nurb_curve *rec, double t, int n, gdx_CurveDerivs out)
{
    if (rec == nullptr || out == nullptr || n < 0)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int p = rec->degree;
    if (p > GDX_MAX_DEG)
        return mpm_IssueMessage(0, GDX_MAXDEGEXCEEDED, MPM_ERROR, GDX_MAX_DEG);
    const int order = p + 1;
    const int K = rec->num_of_knots;
    const double *U = rec->knots;
    if (p < 0 || U == nullptr || rec->ctrl_pts == nullptr || K < 2 * order ||
        K != rec->num_of_ctrl_pts + order || !gdx__HoldsDoubles(U, K) ||
        !gdx__HoldsDoubles(rec->ctrl_pts, 4 * static_cast<int64_t>(rec->num_of_ctrl_pts)) || !(U[p] < U[K - order]))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const bool rational = rec->rational != 0;
    // The weight derivatives of a rational curve are kept up to n.
    if (rational && n > GDX_MAX_RATIONAL_DERIVS)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

    // A parameter inside the domain needs neither the check's corrections nor the map.
    const double t0 = U[p];
    const double t1 = U[K - order];
    if ((flags & (GDX_NORMALISED | GDX_SNAP_TO_ENDS)) || !(t >= t0 && t <= t1)) {
        if (int status = gdx__CheckParm(flags, &t, t0, t1))
            return status;
        if (flags & GDX_NORMALISED)
            t = gdx__NormalisedParm(t, rec->bounds[0], rec->bounds[1]);
    }

    const int span = gdx__FindKnotSpanMemo(flags, U, K, order, t);
    // The homogeneous derivatives on the span, with the kernel of the degree, then the
    // quotient rule.
    const gdx_KnotSteps steps{U, span};
    const double *pts = rec->ctrl_pts + 4 * (span - p);
    if (n == 0) {
        const gdx_H4 h = gdx__WithDegree(p, [&](auto degree) {
            return gdx__CurvePointKernel<decltype(degree)::value>(steps, p, pts, t);
        });
        gdx__CurvePointFromHomogeneous(h, rational, rec->xy_planar != 0, out[0]);
        return 0;
    }
    gdx_H4 h[kTable];
    gdx__WithDegree(p, [&](auto degree) {
        gdx__CurveKernel<decltype(degree)::value>(steps, p, pts, t, n, h);
    });
    gdx__CurveFromHomogeneous(h, p, n, rational, rec->xy_planar != 0, out);
    return 0;
}
