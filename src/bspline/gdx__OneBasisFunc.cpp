// gdx__OneBasisFunc - one B-spline basis function at a parameter.
#include "bsp_private.h"

// Evaluates a single function with the triangular Cox-de Boor scheme in one array, after settling
// bad input, the curve ends and parameters outside the support.
double gdx__OneBasisFunc(int degree, int last, const double *knots, int i, double t)
{
    if (degree > GDX_MAX_DEG) {
        mpm_IssueMessage(0, GDX_MAXDEGEXCEEDED, MPM_ERROR, GDX_MAX_DEG);
        return 0.0;
    }
    const double *U = knots;
    const int p = degree;
    const int m = last;
    // The limit on i keeps U[i + p + 1] within the last knot, U[m].
    if (U == nullptr || p < 0 || i < 0 || i > m - p - 1) {
        mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
        return 0.0;
    }
    // The half-open spans below would give 0 at the final knot, so the ends are answered first.
    if ((i == 0 && t == U[0]) || (i == m - p - 1 && t == U[m]))
        return 1.0;
    if (t < U[i] || t >= U[i + p + 1])
        return 0.0;
    double N[GDX_MAX_DEG + 1];
    for (int j = 0; j <= p; ++j)
        N[j] = (U[i + j] <= t && t < U[i + j + 1]) ? 1.0 : 0.0;
    for (int k = 1; k <= p; ++k) {
        double saved = N[0] == 0.0 ? 0.0 : ((t - U[i]) * N[0]) / (U[i + k] - U[i]);
        for (int j = 0; j <= p - k; ++j) {
            const double Uleft = U[i + j + 1];
            const double Uright = U[i + j + k + 1];
            // Skipping zero entries also avoids dividing by the zero width of repeated knots. With
            // p = 1, knots 0 0 1 1, i = 0 and t = 0.25, N starts as 0, 1 and N[0] ends as 0.75.
            if (N[j + 1] == 0.0) {
                N[j] = saved;
                saved = 0.0;
            } else {
                const double temp = N[j + 1] / (Uright - Uleft);
                N[j] = saved + (Uright - t) * temp;
                saved = (t - Uleft) * temp;
            }
        }
    }
    return N[0];
}
