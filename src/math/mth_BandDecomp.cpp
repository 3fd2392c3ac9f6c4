// mth_BandDecomp - in-place LU factorisation of a band matrix (Doolittle, no pivoting).
#include <cmath>

#include "mpm.h"
#include "mth.h"

namespace {
// A usable pivot: magnitude above the threshold (a NaN is not one).
bool Usable(double pivot) { return std::fabs(pivot) > MTH_PIVOT_TOL; }
} // namespace

int mth_BandDecomp(int /*flags*/, double *band, int n, int w)
{
    if (n < 0 || w < 0)
        return mpm_IssueMessage(0, MTH_INVALID_RANGE, MPM_ERROR);
    if (n == 0)
        return 0;
    auto at = [&](int i, int j) -> double & { return band[mth_BandIndex(w, i, j)]; };

    // A diagonal matrix (or a single unknown) needs no factoring, but the substitution
    // divides by its diagonal: every entry must be a usable pivot.
    if (n == 1 || w == 0) {
        for (int i = 0; i < n; ++i)
            if (!Usable(at(i, i)))
                return MTH_SINGULAREQS;
        return 0;
    }

    // Last column within the band of row i, at offset reach (no int overflow for any w).
    auto last = [&](int i, int reach) { return reach < n - 1 - i ? i + reach : n - 1; };
    auto max = [](int p, int q) { return p > q ? p : q; };

    const double u00 = at(0, 0);
    if (!Usable(u00))
        return MTH_SINGULAREQS;
    for (int j = 1; j <= last(0, w); ++j)
        at(j, 0) /= u00;

    for (int i = 1; i < n; ++i) {
        // Row i of U; U(i, i + w) keeps A's value (its sum is empty).
        for (int j = i; j <= last(i, w - 1); ++j) {
            double s = at(i, j);
            for (int k = max(0, j - w); k <= i - 1; ++k)
                s -= at(i, k) * at(k, j);
            at(i, j) = s;
        }
        if (i < n - 1) {
            const double uii = at(i, i);
            if (!Usable(uii))
                return MTH_SINGULAREQS;
            // Column i of L.
            for (int j = i + 1; j <= last(i, w); ++j) {
                double s = at(j, i);
                for (int k = max(0, j - w); k <= i - 1; ++k)
                    s -= at(j, k) * at(k, i);
                at(j, i) = s / uii;
            }
        }
    }
    return Usable(at(n - 1, n - 1)) ? 0 : MTH_SINGULAREQS;
}
