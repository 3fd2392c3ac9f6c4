// gdx__RefitSampleParms - uniform sample parameters over a range, with three quarter
// points in every knot stretch that the uniform samples would leave with fewer than three.
#include <cmath>

#include "bsp_private.h"

int gdx__RefitSampleParms(int, const double *knots, int num_knots, double start, double end, double **params,
                          int *count)
{
    *params = nullptr;
    const int N = *count;
    *count = 0;
    if (N < 2 || num_knots < 0 || (num_knots > 0 && knots == nullptr) || !std::isfinite(start) ||
        !std::isfinite(end) || !(start < end) || N + 3LL * num_knots >= 0x7fffffffLL)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

    // Every knot passed replaces at most two uniform samples by three quarter points, and
    // a knot that coincides with a sample adds nothing: N + 3 per knot is enough.
    double *out = bsp__AllocDoubles(static_cast<std::size_t>(N) + 3 * static_cast<std::size_t>(num_knots) + 1);
    if (out == nullptr)
        return bsp__NoMemory();

    const double h = (end - start) / (N - 1);
    // The next knot greater than x, from index *k on (the knots do not decrease); +inf
    // when none is left.
    int k = 0;
    auto next_knot = [&](double x) {
        while (k < num_knots && !(knots[k] > x))
            ++k;
        return k < num_knots ? knots[k] : HUGE_VAL;
    };

    int n = 0;
    out[n++] = start;
    double K = next_knot(start);
    double L = start;
    int c = 0;
    for (int i = 1; i < N;) {
        const double t = i == N - 1 ? end : start + i * h;
        if (K > t) {
            out[n++] = t;
            ++c;
            ++i;
            continue;
        }
        // The knot K comes first: a stretch [L, K] with fewer than three samples gets the
        // three quarter points instead.
        if (c < 3) {
            n -= c;
            out[n++] = L + (K - L) / 4.0;
            out[n++] = L + (K - L) / 2.0;
            out[n++] = L + 3.0 * (K - L) / 4.0;
        }
        L = K;
        K = next_knot(K);
        c = 0;
        if (L == t) {
            out[n++] = t;
            ++i;
        }
    }
    *params = out;
    *count = n;
    return 0;
}
