// gdx__BasisFunsAndDerivs - the non-zero basis functions of a span with their first and
// second derivatives.
#include "bsp_private.h"

namespace {

// The derivatives of the q + 1 degree-q functions N(k - q + r, q), r = 0 ... q, from
// the q values lower[0 ... q - 1] of the degree q - 1 functions N(k - q + 1 + r, q - 1)
// (or their derivatives, one order up):
// N'(i, q) = q (N(i, q - 1) / (U[i + q] - U[i]) - N(i + 1, q - 1) / (U[i + q + 1] - U[i + 1])),
// a zero-length knot difference contributing nothing.
void differentiate(const double *U, int k, int q, const double *lower, double *out)
{
    for (int r = 0; r <= q; ++r) {
        double v = 0.0;
        if (r >= 1) {
            const double d = U[k + r] - U[k - q + r];
            if (d != 0.0)
                v += lower[r - 1] / d;
        }
        if (r <= q - 1) {
            const double d = U[k + r + 1] - U[k - q + r + 1];
            if (d != 0.0)
                v -= lower[r] / d;
        }
        out[r] = q * v;
    }
}

} // namespace

int gdx__BasisFunsAndDerivs(const double *knots, int span, int degree, double t, int nderiv, double *out)
{
    if (degree > GDX_MAX_DEG)
        return mpm_IssueMessage(0, GDX_MAXDEGEXCEEDED, MPM_ERROR, GDX_MAX_DEG);
    const double *U = knots;
    const int p = degree;
    const int k = span;
    if (U == nullptr || out == nullptr || p < 0 || nderiv < 0 || nderiv > 2 || k < p || !(U[k] < U[k + 1]))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

    if (p == 0) {
        out[0] = 1.0;
        for (int d = 1; d <= nderiv; ++d)
            out[d] = 0.0;
        return 0;
    }
    if (p == 1) {
        const double d = U[k + 1] - U[k];
        out[0] = (U[k + 1] - t) / d;
        out[1] = (t - U[k]) / d;
        if (nderiv >= 1) {
            out[2] = -1.0 / d;
            out[3] = 1.0 / d;
        }
        if (nderiv == 2)
            out[4] = out[5] = 0.0;
        return 0;
    }

    // The triangle; its columns of degree p - 1 and p - 2 give the derivatives.
    double ndu[GDX_MAX_DEG + 1][GDX_MAX_DEG + 1];
    gdx__BasisTriangle(U, k, p, t, ndu);
    const int np = p + 1;
    for (int r = 0; r <= p; ++r)
        out[r] = ndu[r][p];
    if (nderiv >= 1) {
        double N1[GDX_MAX_DEG + 1]; // degree p - 1
        for (int r = 0; r < p; ++r)
            N1[r] = ndu[r][p - 1];
        differentiate(U, k, p, N1, out + np);
    }
    if (nderiv == 2) {
        double N2[GDX_MAX_DEG + 1]; // degree p - 2
        for (int r = 0; r < p - 1; ++r)
            N2[r] = ndu[r][p - 2];
        double D1[GDX_MAX_DEG + 1]; // first derivatives of the degree p - 1 functions
        differentiate(U, k, p - 1, N2, D1);
        differentiate(U, k, p, D1, out + 2 * np);
    }
    return 0;
}
