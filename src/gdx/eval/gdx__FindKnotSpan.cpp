// gdx__FindKnotSpan - the knot span of a parameter: a linear search on short knot
// vectors, a bisection on long ones.
#include "bsp.h"
#include "gdx_eval_private.h"

namespace {
constexpr int kBisectFrom = 100; // knot vectors of this many knots and more are bisected
}

int gdx__FindKnotSpan(int flags, const double *knots, int num_of_knots, int order, double t)
{
    const bool left = (flags & (GDX_LEFT_U | GDX_LEFT_V)) != 0;
    if (num_of_knots < kBisectFrom)
        return gdx__FindKnotSpanLinear(knots, num_of_knots - 1, order, t, left ? -1 : 1);

    const int p = order - 1;
    const int K = num_of_knots;
    const int end = K - order; // index of the domain end knot
    if (knots == nullptr || order < 1 || end - 1 < p) {
        mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
        return p > 0 ? p : 0;
    }
    const double *U = knots;
    if (t <= U[p]) {
        // The last index of the run at the domain start: the first span of non-zero length.
        int j = p;
        while (j < end - 1 && U[j + 1] == U[p])
            ++j;
        return j;
    }
    if (t >= U[end]) {
        // The first index of the run that ends at the domain end, minus one: the last span
        // of non-zero length.
        int j = end;
        while (j - 1 > p && U[j - 1] == U[end])
            --j;
        return j - 1;
    }
    // Here U[low - 1] < t < U[high - 1] holds throughout.
    int low = p;
    int high = K - p;
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        if (U[mid - 1] > t)
            high = mid;
        else if (U[mid - 1] < t)
            low = mid;
        else {
            // t is a knot: the span that starts there, or with the side flags the one that
            // ends there.
            int j = mid - 1;
            if (left) {
                while (j > p && U[j - 1] == t)
                    --j;
                return j - 1;
            }
            while (j + 1 < end && U[j + 1] == t)
                ++j;
            return j;
        }
    }
    return high - 2;
}
