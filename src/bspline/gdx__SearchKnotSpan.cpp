// gdx__SearchKnotSpan - the knot span of a parameter after a memo miss: the domain ends
// by their runs, the interior by a branch-free bisection; the span is remembered.
#include "bsp_private.h"

namespace {
constexpr int kLinearBelow = 100; // the ends of shorter vectors by the linear search's rules
}

int gdx__SearchKnotSpan(int flags, const double *knots, int num_of_knots, int order, double t)
{
    const bool left = (flags & (GDX_LEFT_U | GDX_LEFT_V)) != 0;
    const int p = order - 1;
    const int K = num_of_knots;
    const int end = K - order; // index of the domain end knot
    if (knots == nullptr || order < 1 || end - 1 < p) {
        mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
        return p > 0 ? p : 0;
    }
    const double *U = knots;
    int span = 0;
    if (t > U[p] && t < U[end]) {
        // The last k in p ... end - 1 with U[k] <= t (left-hand: U[k] < t): the last
        // index of a run of knots equal to t, or with the side flags the one before its
        // first. Each step halves the candidates with a conditional move, not a branch.
        const double *base = U + p;
        int count = end - p;
        if (left)
            while (count > 1) {
                const int half = count / 2;
                base = base[half] < t ? base + half : base;
                count -= half;
            }
        else
            while (count > 1) {
                const int half = count / 2;
                base = base[half] <= t ? base + half : base;
                count -= half;
            }
        span = static_cast<int>(base - U);
    } else if (K < kLinearBelow) {
        span = gdx__FindKnotSpanLinear(U, K - 1, order, t, left ? -1 : 1);
    } else if (t <= U[p]) {
        // The last index of the run at the domain start: the first span of non-zero length.
        span = p;
        while (span < end - 1 && U[span + 1] == U[p])
            ++span;
    } else if (t >= U[end]) {
        // The first index of the run that ends at the domain end, minus one: the last span
        // of non-zero length.
        int j = end;
        while (j - 1 > p && U[j - 1] == U[end])
            --j;
        span = j - 1;
    } else {
        // Not a number: the span at the first midpoint of a bisection, as before.
        span = left ? K / 2 - 2 : K / 2 - 1;
    }
    gdx_SpanMemoSlot &slot = gdx__SpanMemoSlot(knots);
    slot.knots = knots;
    slot.span = span;
    return span;
}
