// gdx__RationalDerivs - the quotient rule of rational curves: the derivatives of A / w
// from those of the weighted coordinates and of the weight.
#include "gdx_eval_private.h"

int gdx__RationalDerivs(const double *Aders, const double *wders, int n, int xy_planar, gdx_CurveDerivs out)
{
    const int dims = xy_planar ? 2 : 3;
    const double w0 = wders[0];
    for (int k = 0; k <= n; ++k) {
        // A^(k) is read before entry k is written, so Aders may be out.
        double v[3] = {Aders[3 * k], Aders[3 * k + 1], xy_planar ? 0.0 : Aders[3 * k + 2]};
        double binom = 1.0; // C(k, i), running
        for (int i = 1; i <= k; ++i) {
            binom = binom * (k - i + 1) / i;
            const double f = binom * wders[i];
            for (int c = 0; c < dims; ++c)
                v[c] -= f * out[k - i][c];
        }
        for (int c = 0; c < dims; ++c)
            out[k][c] = v[c] / w0;
        if (xy_planar)
            out[k][2] = 0.0;
    }
    return 0;
}
