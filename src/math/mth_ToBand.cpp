// mth_ToBand - band storage of a full matrix.
#include <cstdint>
#include <cstdlib>

#include "mpm.h"
#include "mth.h"

// Copies the diagonals of a row-major matrix that lie within a half bandwidth into a new malloc
// block, which passes to the caller. A positive *w is taken as the width and entries beyond it are
// dropped; otherwise the width is measured and handed back in *w. On failure neither *w nor *band
// is written.
int mth_ToBand(int /*flags*/, const double *A, int lda, int n, int *w, double **band)
{
    if (n < 1)
        return mpm_IssueMessage(0, MTH_INVALID_RANGE, MPM_ERROR);
    auto a = [&](int i, int j) { return A[static_cast<std::ptrdiff_t>(i) * lda + j]; };

    int width = *w;
    if (width <= 0) {
        // The half bandwidth: the largest reach of a row's outermost non-zero entries
        // from the diagonal; a row without one counts as f = l = n - 1.
        width = 0;
        for (int i = 0; i < n; ++i) {
            int f = -1, l = -1;
            for (int j = 0; j < n; ++j) {
                if (a(i, j) != 0.0) {
                    if (f < 0)
                        f = j;
                    l = j;
                }
            }
            if (f < 0)
                f = l = n - 1;
            const int reach = l - i > i - f ? l - i : i - f;
            if (reach > width)
                width = reach;
        }
    }

    const std::ptrdiff_t rowlen = 2 * static_cast<std::ptrdiff_t>(width) + 1;
    // Dividing the limit instead of multiplying the sizes keeps the check itself from overflowing.
    if (rowlen > PTRDIFF_MAX / static_cast<std::ptrdiff_t>(sizeof(double)) / n)
        return mpm_IssueMessage(0, MTH_NOMEMORY, MPM_FATAL);
    auto *out = static_cast<double *>(std::malloc(static_cast<size_t>(rowlen * n) * sizeof(double)));
    if (!out)
        return mpm_IssueMessage(0, MTH_NOMEMORY, MPM_FATAL);

    for (int i = 0; i < n; ++i) {
        double *row = out + static_cast<std::ptrdiff_t>(i) * rowlen;
        for (std::ptrdiff_t p = 0; p < rowlen; ++p)
            row[p] = 0.0;
        const int jlo = i - width > 0 ? i - width : 0;
        // Comparing width with n - 1 - i avoids an int overflow of i + width.
        const int jhi = width < n - 1 - i ? i + width : n - 1;
        // The diagonal lands at index width: with width 1, row 2 puts columns 1, 2, 3 at 0, 1, 2.
        for (int j = jlo; j <= jhi; ++j)
            row[width + j - i] = a(i, j);
    }
    *w = width;
    *band = out;
    return 0;
}
