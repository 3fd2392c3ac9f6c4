// gdx__BasisConvMatrix - the triangular change-of-basis matrices between Bezier control
// points and power coefficients over the unit interval.
#include <cstdlib>

#include "gcv.h"

namespace {
// n row pointers into one block of n (n + 1) / 2 doubles; null when either allocation
// fails.
double **AllocTriangle(int n)
{
    auto **rows = static_cast<double **>(std::malloc(sizeof(double *) * static_cast<std::size_t>(n)));
    auto *block = static_cast<double *>(std::calloc(static_cast<std::size_t>(n * (n + 1) / 2), sizeof(double)));
    if (rows == nullptr || block == nullptr) {
        std::free(rows);
        std::free(block);
        return nullptr;
    }
    for (int j = 0, at = 0; j < n; at += ++j)
        rows[j] = block + at;
    return rows;
}

// Kind 0 into rows: M[j][k] = (-1)^(j-k) C(p, j) C(j, k). The binomials of row p give
// column 0 and the diagonal; the inner entries follow from
// C(p, j) C(j, k) = C(p, j) C(j, k - 1) (j - k + 1) / k.
void FillBezierToPower(int n, double **rows)
{
    const int p = n - 1;
    double binom = 1.0; // C(p, j)
    for (int j = 0; j <= p; ++j) {
        if (j > 0)
            binom = binom * (p - j + 1) / j;
        rows[j][0] = binom;
        for (int k = 1; k <= j; ++k)
            rows[j][k] = rows[j][k - 1] * (j - k + 1) / k;
    }
    for (int j = 0; j <= p; ++j)
        for (int k = 0; k <= j; ++k)
            if ((j - k) % 2 != 0)
                rows[j][k] = -rows[j][k];
}
} // namespace

int gdx__BasisConvMatrix(int kind, int n, double ***rows)
{
    *rows = nullptr;
    if ((kind != GDX_BEZIER_TO_POWER && kind != GDX_POWER_TO_BEZIER) || n < 1 || n > GDX_MAX_DEG + 1)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    double **m = AllocTriangle(n);
    if (m == nullptr)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    FillBezierToPower(n, m);
    if (kind == GDX_BEZIER_TO_POWER) {
        *rows = m;
        return 0;
    }
    double **inv = AllocTriangle(n);
    if (inv == nullptr) {
        gdx__FreeBasisMatrix(0, m);
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    // Forward substitution of the lower-triangular inverse, row by row.
    for (int j = 0; j < n; ++j) {
        inv[j][j] = 1.0 / m[j][j];
        for (int k = j - 1; k >= 0; --k) {
            double sum = 0.0;
            for (int i = k + 1; i <= j; ++i)
                sum += m[i][k] * inv[j][i];
            inv[j][k] = -sum / m[k][k];
        }
    }
    // Column 0 and the last row are exactly 1 (C(j, 0) / C(p, 0) and C(p, k) / C(p, k)).
    for (int j = 0; j < n; ++j)
        inv[j][0] = 1.0;
    for (int k = 0; k < n; ++k)
        inv[n - 1][k] = 1.0;
    gdx__FreeBasisMatrix(0, m);
    *rows = inv;
    return 0;
}
