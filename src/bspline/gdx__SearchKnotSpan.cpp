// gdx__SearchKnotSpan - the knot span of a parameter after a memo miss: the domain ends
// by their runs, the interior by a branch-free bisection.
#include "bsp_private.h"

namespace {
constexpr int kLinearBelow = 100; // the ends of shorter vectors by the linear search's rules
}

namespace {

// The ends, a number that is not one, and a refused knot vector: the rules the search has
// always had there.
[[gnu::noinline]] int SpanOutside(const double *U, int K, int order, double t, bool left)
{
    const int p = order - 1;
    const int end = K - order;
    if (U == nullptr || order < 1 || end - 1 < p) {
        mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
        return -1;
    }
    if (K < kLinearBelow)
        return gdx__FindKnotSpanLinear(U, K - 1, order, t, left ? -1 : 1);
    if (t <= U[p]) {
        // The last index of the run at the domain start: the first span of non-zero length.
        int span = p;
        while (span < end - 1 && U[span + 1] == U[p])
            ++span;
        return span;
    }
    if (t >= U[end]) {
        // The first index of the run that ends at the domain end, minus one: the last span
        // of non-zero length.
        int j = end;
        while (j - 1 > p && U[j - 1] == U[end])
            --j;
        return j - 1;
    }
    // Not a number: the span at the first midpoint of a bisection, as before.
    return left ? K / 2 - 2 : K / 2 - 1;
}

} // namespace

int gdx__SearchKnotSpan(int flags, const double *knots, int num_of_knots, int order, double t)
{
    const bool left = (flags & (GDX_LEFT_U | GDX_LEFT_V)) != 0;
    const int p = order - 1;
    const int end = num_of_knots - order; // index of the domain end knot
    if (!(knots != nullptr && order >= 1 && end - 1 >= p && t > knots[p] && t < knots[end])) {
        const int span = SpanOutside(knots, num_of_knots, order, t, left);
        return span < 0 ? (p > 0 ? p : 0) : span;
    }
    // The last k in p ... end - 1 with U[k] <= t (left-hand: U[k] < t): the last index of
    // a run of knots equal to t, or with the side flags the one before its first. Each
    // step halves the candidates with a conditional move, not a branch.
    const double *base = knots + p;
    unsigned count = static_cast<unsigned>(end - p);
    if (left)
        while (count > 1) {
            const unsigned half = count / 2;
            base = base[half] < t ? base + half : base;
            count -= half;
        }
    else
        while (count > 1) {
            const unsigned half = count / 2;
            base = base[half] <= t ? base + half : base;
            count -= half;
        }
    return static_cast<int>(base - knots);
}
