// gdx__DersBasisFuns - the non-zero basis functions of a span with their derivatives of
// any order.
#include "bsp_private.h"

// Writes row d of ders as the d-th derivatives of the degree + 1 functions that are non-zero on
// the span, so ders needs (nderiv + 1) * (degree + 1) doubles. Degrees 0 and 1 are written
// directly; higher ones combine lower-degree functions from the basis triangle.
int gdx__DersBasisFuns(const double *knots, int span, int degree, double t, int nderiv, double *ders)
{
    if (degree > GDX_MAX_DEG)
        return mpm_IssueMessage(0, GDX_MAXDEGEXCEEDED, MPM_ERROR, GDX_MAX_DEG);
    const double *U = knots;
    const int p = degree;
    const int span_k = span;
    // The span must have positive length, since its knot difference is a divisor below.
    if (U == nullptr || ders == nullptr || p < 0 || nderiv < 0 || nderiv > GDX_MAX_DEG || span_k < p || !(U[span_k] < U[span_k + 1]))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int np = p + 1;
    auto at = [&](int d, int i) -> double & { return ders[static_cast<std::size_t>(d) * np + i]; };

    if (p == 0) {
        ders[0] = 1.0;
        for (int d = 1; d <= nderiv; ++d)
            ders[d] = 0.0;
        return 0;
    }
    if (p == 1) {
        const double d = U[span_k + 1] - U[span_k];
        at(0, 0) = (U[span_k + 1] - t) / d;
        at(0, 1) = (t - U[span_k]) / d;
        if (nderiv >= 1) {
            at(1, 0) = -1.0 / d;
            at(1, 1) = 1.0 / d;
        }
        for (int row = 2; row <= nderiv; ++row)
            at(row, 0) = at(row, 1) = 0.0;
        return 0;
    }

    // ndu: the functions in the upper triangle, the knot differences in the lower one.
    double ndu[GDX_MAX_DEG + 1][GDX_MAX_DEG + 1];
    gdx__BasisTriangle(U, span_k, p, t, ndu);
    for (int i = 0; i <= p; ++i)
        at(0, i) = ndu[i][p];

    // Derivatives above the degree vanish, so they are not computed but zeroed at the end.
    const int nd = nderiv < p ? nderiv : p;
    double a[2][GDX_MAX_DEG + 1];
    for (int r = 0; r <= p; ++r) {
        // The coefficients of order k need only those of order k - 1, so two rows of a suffice and
        // s1 and s2 swap roles after each order.
        int s1 = 0;
        int s2 = 1;
        a[0][0] = 1.0;
        for (int k = 1; k <= nd; ++k) {
            double d = 0.0;
            const int rk = r - k;
            const int pk = p - k;
            if (r >= k) {
                a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
                d = a[s2][0] * ndu[rk][pk];
            }
            // The limits keep rk + j within the functions of degree p - k that exist. For p = 3, r
            // = 0, k = 2 they give 2 to 1, an empty loop, and only the last term below
            // contributes.
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = r - 1 <= pk ? k - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][k] = -a[s1][k - 1] / ndu[pk + 1][r];
                d += a[s2][k] * ndu[r][pk];
            }
            at(k, r) = d;
            const int swap = s1;
            s1 = s2;
            s2 = swap;
        }
    }
    // Row k times p! / (p - k)!.
    double factor = p;
    // For p = 3 the rows 1, 2 and 3 are multiplied by 3, 6 and 6.
    for (int k = 1; k <= nd; ++k) {
        for (int i = 0; i <= p; ++i)
            at(k, i) *= factor;
        factor *= p - k;
    }
    for (int k = nd + 1; k <= nderiv; ++k)
        for (int i = 0; i <= p; ++i)
            at(k, i) = 0.0;
    return 0;
}
