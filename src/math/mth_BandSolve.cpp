// mth_BandSolve - forward and back substitution with band LU factors.
#include "mpm.h"
#include "mth.h"

int mth_BandSolve(int /*flags*/, const double *lu, int n, int w, double *rhs, double *x)
{
    if (n < 0 || w < 0)
        return mpm_IssueMessage(0, MTH_INVALID_RANGE, MPM_ERROR);
    if (n == 0)
        return 0;
    auto at = [&](int i, int j) { return lu[mth_BandIndex(w, i, j)]; };

    // Forward: L y = rhs, built in x. Each rhs(i) is read before x(i) is written, so x
    // may be rhs itself.
    for (int i = 0; i < n; ++i) {
        double s = rhs[i];
        for (int k = i - w > 0 ? i - w : 0; k <= i - 1; ++k)
            s -= at(i, k) * x[k];
        x[i] = s;
    }
    if (rhs != x)
        for (int i = 0; i < n; ++i)
            rhs[i] = x[i];

    // Back: U x = y; x(i) still holds y(i) when it is reached.
    x[n - 1] = x[n - 1] / at(n - 1, n - 1);
    for (int i = n - 2; i >= 0; --i) {
        double s = x[i];
        const int khi = w < n - 1 - i ? i + w : n - 1;
        for (int k = i + 1; k <= khi; ++k)
            s -= at(i, k) * x[k];
        x[i] = s / at(i, i);
    }
    return 0;
}
