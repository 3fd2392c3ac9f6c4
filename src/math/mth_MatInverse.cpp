// mth_MatInverse - inverse of a square matrix by Gauss-Jordan elimination.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include "mpm.h"
#include "mth.h"

namespace {
struct FreeDeleter {
    void operator()(double *p) const { std::free(p); }
};
} // namespace

int mth_MatInverse(int /*flags*/, int n, const double *A, double *inv)
{
    if (n <= 0)
        return mpm_IssueMessage(0, MTH_INVALID_RANGE, MPM_ERROR);

    const std::size_t un = static_cast<std::size_t>(n);
    if (un > SIZE_MAX / sizeof(double) / 2 / un)
        return mpm_IssueMessage(0, MTH_NOMEMORY, MPM_ERROR);
    const std::size_t nn = un * un;
    std::unique_ptr<double, FreeDeleter> work(static_cast<double *>(std::malloc(2 * nn * sizeof(double))));
    if (!work)
        return mpm_IssueMessage(0, MTH_NOMEMORY, MPM_ERROR);
    double *W = work.get();
    double *I = W + nn;
    for (std::size_t i = 0; i < nn; ++i)
        W[i] = A[i];
    mth_Identity(n, n, I);
    auto at = [un](double *m, int r, int c) -> double & { return m[static_cast<std::size_t>(r) * un + c]; };

    for (int k = 0; k < n; ++k) {
        // Pivot: the largest entry at or below the diagonal (the last one among equals);
        // none above the zero tolerance means the matrix is singular.
        int r = -1;
        double big = MTH_ZERO_TOL;
        for (int i = k; i < n; ++i) {
            const double v = std::fabs(at(W, i, k));
            if (v > MTH_ZERO_TOL && v >= big) {
                big = v;
                r = i;
            }
        }
        if (r < 0)
            return mpm_IssueMessage(0, MTH_SINGULAR_MATRIX, MPM_ERROR);
        if (r != k)
            for (int c = 0; c < n; ++c) {
                std::swap(at(W, r, c), at(W, k, c));
                std::swap(at(I, r, c), at(I, k, c));
            }
        const double piv = at(W, k, k);
        if (piv != 1.0) {
            for (int c = 0; c < n; ++c)
                at(I, k, c) /= piv;
            for (int c = k + 1; c < n; ++c)
                at(W, k, c) /= piv;
            at(W, k, k) /= piv;
        }
        // Clear the column below the pivot; every non-zero entry is eliminated, however
        // small, so that the back substitution sees a true triangle.
        for (int j = k + 1; j < n; ++j) {
            const double h = at(W, j, k);
            if (h == 0.0)
                continue;
            for (int c = 0; c < n; ++c)
                at(I, j, c) -= h * at(I, k, c);
            for (int c = k; c < n; ++c)
                at(W, j, c) -= h * at(W, k, c);
        }
    }
    for (int i = n - 1; i >= 1; --i)
        for (int j = 0; j < i; ++j) {
            const double h = at(W, j, i);
            for (int c = 0; c < n; ++c)
                at(I, j, c) -= h * at(I, i, c);
        }
    for (std::size_t i = 0; i < nn; ++i)
        inv[i] = I[i];
    return 0;
}
