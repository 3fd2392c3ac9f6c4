// bsp__AnalyseRangeCut - whether the ends of a range need the knot vector cut there.
#include "bsp_private.h"

int bsp__AnalyseRangeCut(const double *U, int num_of_knots, int degree, double s0, double s1, bsp__RangeCut *cut)
{
    const int K = num_of_knots;
    const int p = degree;
    const int N = K - p - 1;
    if (!(s0 < s1))
        return GDX_BADDATA;
    int lo = -1;
    while (lo + 1 < K && U[lo + 1] <= s0)
        ++lo;
    int hi = K;
    while (hi > 0 && !(U[hi - 1] < s1))
        --hi;
    // At most one span beyond either end of the domain.
    if (lo < p - 1 || hi > K - p)
        return GDX_BADDATA;
    int e = 0;
    for (int i = lo; i >= 0 && U[i] == s0; --i)
        ++e;
    int f = 0;
    for (int i = hi; i < K && U[i] == s1; ++i)
        ++f;
    cut->lo = lo;
    cut->hi = hi;
    cut->e = e;
    cut->f = f;
    cut->start = lo < p || e > p + 1 || (e == p + 1 && U[0] != s0) || (e == p && U[p] < s0) ||
                 (U[p] == s0 && U[p + 1] == s0);
    cut->end = hi > N || f > p + 1 || (f == p + 1 && U[K - 1] != s1) || (f == p && U[N] > s1) ||
               (U[N] == s1 && U[N - 1] == s1);
    return 0;
}
