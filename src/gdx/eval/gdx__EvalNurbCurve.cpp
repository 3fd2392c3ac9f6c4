// gdx__EvalNurbCurve - the point and derivatives of a NURB curve record: the basis
// functions once, then the derivative control points by repeated differencing.
#include <cstring>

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
        K != rec->num_of_ctrl_pts + order || !(U[p] < U[K - order]))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const bool rational = rec->rational != 0;
    // The weight derivatives of a rational curve are kept up to n.
    if (rational && n > GDX_MAX_RATIONAL_DERIVS)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

    if (int status = gdx__CheckParm(flags, &t, U[p], U[K - order]))
        return status;
    if (flags & GDX_NORMALISED)
        t = gdx__NormalisedParm(t, rec->bounds[0], rec->bounds[1]);

    const int du = n < p ? n : p;
    const int span = gdx__FindKnotSpan(flags, U, K, order, t);

    // ndu: column d of the upper triangle holds the d + 1 non-zero basis functions of
    // degree d at t; the lower triangle keeps the knot differences.
    double ndu[kTable][kTable];
    gdx__BasisTriangle(U, span, p, t, ndu);

    // The local control points, weighted coordinates and (rational) weight.
    const int dims = rec->xy_planar ? 2 : 3;
    const int width = rational ? dims + 1 : dims;
    double P[kTable][4];
    for (int r = 0; r <= p; ++r) {
        const double *src = rec->ctrl_pts + 4 * (span - p + r);
        for (int c = 0; c < dims; ++c)
            P[r][c] = src[c];
        P[r][dims] = src[3];
    }
    std::memset(out, 0, sizeof(double[3]) * static_cast<std::size_t>(n + 1));
    double w[GDX_MAX_RATIONAL_DERIVS + 1] = {};

    auto accumulate = [&](int k) {
        // Entry k from the p - k + 1 points of the k-th difference and the basis of degree p - k.
        const int q = p - k;
        for (int r = 0; r <= q; ++r) {
            const double N = ndu[r][q];
            for (int c = 0; c < dims; ++c)
                out[k][c] += N * P[r][c];
            if (rational)
                w[k] += N * P[r][dims];
        }
    };
    accumulate(0);
    for (int k = 1; k <= du; ++k) {
        const double f = p - k + 1;
        for (int r = 0; r <= p - k; ++r) {
            const double divisor = U[span + r + 1] - U[span + r + k - p];
            for (int c = 0; c < width; ++c)
                P[r][c] = f * (P[r + 1][c] - P[r][c]) / divisor;
        }
        accumulate(k);
    }
    if (rational)
        gdx__RationalDerivs(&out[0][0], w, n, rec->xy_planar, out);
    return 0;
}
