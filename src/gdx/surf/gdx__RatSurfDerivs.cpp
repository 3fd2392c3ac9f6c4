// gdx__RatSurfDerivs - the partial derivatives of a rational surface from those of its
// homogeneous form, by the quotient rule.
#include "gdx.h"

namespace {
// Binomial coefficients C(n, k) for n <= 30, exact in doubles.
struct Binomials {
    double c[GDX_SURF_STRIDE][GDX_SURF_STRIDE] = {};
    constexpr Binomials()
    {
        for (int n = 0; n < GDX_SURF_STRIDE; ++n) {
            c[n][0] = 1.0;
            for (int k = 1; k <= n; ++k)
                c[n][k] = c[n - 1][k - 1] + (k < n ? c[n - 1][k] : 0.0);
        }
    }
};
constexpr Binomials kBin;
} // namespace

int gdx__RatSurfDerivs(const double *A, const double *w, int order, double *out)
{
    // S(a, b) at index b + 31 a; every S on the right-hand side is already computed, and
    // A(a, b) is read before S(a, b) is written, so out may be A.
    auto at = [](int a, int b) { return b + GDX_SURF_STRIDE * a; };
    const double w00 = w[0];
    for (int a = 0; a <= order; ++a) {
        for (int b = 0; b <= order - a; ++b) {
            const int ab = at(a, b);
            double v[3] = {A[3 * ab], A[3 * ab + 1], A[3 * ab + 2]};
            for (int k = 1; k <= b; ++k) {
                const double f = kBin.c[b][k] * w[at(0, k)];
                const double *s = out + 3 * at(a, b - k);
                for (int c = 0; c < 3; ++c)
                    v[c] -= f * s[c];
            }
            for (int i = 1; i <= a; ++i) {
                const double ca = kBin.c[a][i];
                const double f = ca * w[at(i, 0)];
                const double *s = out + 3 * at(a - i, b);
                for (int c = 0; c < 3; ++c)
                    v[c] -= f * s[c];
                for (int k = 1; k <= b; ++k) {
                    const double g = ca * kBin.c[b][k] * w[at(i, k)];
                    const double *t = out + 3 * at(a - i, b - k);
                    for (int c = 0; c < 3; ++c)
                        v[c] -= g * t[c];
                }
            }
            for (int c = 0; c < 3; ++c)
                out[3 * ab + c] = v[c] / w00;
        }
    }
    return 0;
}
