// bsp__RemoveAllKnots - the removal recurrence over every interior knot value of one knot
// direction, shared by the curve and the surface routines.
#include <algorithm>
#include <cstring>

#include "bsp_private.h"

namespace {
using Point = double[4];

double DistSq(const double *a, const double *b)
{
    double s = 0.0;
    for (int c = 0; c < 4; ++c)
        s += (a[c] - b[c]) * (a[c] - b[c]);
    return s;
}

// temp = (P - beta * Q) / alpha over the homogeneous numbers in use; a non-rational set
// keeps its first weight.
void Solve(const bsp__RemovalSet &set, const double *P, double beta, const double *Q, double alpha, double *out)
{
    // One weight serves the whole set here, whichever line the point belongs to. For a
    // non-rational set the solved weight is not even computed, so rounding in the recurrence
    // cannot make it drift.
    const int coords = set.rational ? 4 : 3;
    for (int c = 0; c < coords; ++c)
        out[c] = (P[c] - beta * Q[c]) / alpha;
    if (!set.rational)
        out[3] = set.first_weight;
}
} // namespace

// Each knot value gets one visit. The inner loop tries one more occurrence at a time, widening
// first ... last by a point on each side, and stops at the first failure. Knots and points are
// compacted only afterwards, so the indices stay valid while t grows. The points themselves are
// rewritten after every success, so bound_sq limits each single removal and not the sum over a
// run.
int bsp__RemoveAllKnots(bsp__RemovalSet &set, double bound_sq, double weight_floor, int strict)
{
    const int p = set.degree, k = p + 1;
    std::vector<double> &U = set.knots;
    // temp holds up to 2p + 2 points per line.
    std::vector<double> temp(static_cast<std::size_t>(set.lines) * (2 * p + 3) * 4);
    auto T = [&](int l, int idx) { return &temp[(static_cast<std::size_t>(l) * (2 * p + 3) + idx) * 4]; };
    auto P = [&](int l, int i) { return &set.pts[(static_cast<std::size_t>(l) * set.stride + i) * 4]; };
    int total = 0;
    int r = k; // start of the run being looked at
    while (r <= set.count - 1) {
        // The run of the value U[r]: its last index and multiplicity.
        const double u = U[r];
        int last_index = r;
        while (last_index + 1 <= set.count - 1 && U[last_index + 1] == u)
            ++last_index;
        const int s = last_index - r + 1;
        const int rr = last_index;
        // With p = 3 and a single knot at rr = 4 this gives first = 1 and last = 3: points 1 and 3
        // are solved from their neighbours 0 and 4, and point 2 serves as the check.
        int first = rr - p, last = rr - s, t = 0;
        for (; t < s; ++t) {
            const int off = first - 1;
            int pass = 1;
            for (int l = 0; l < set.lines && pass; ++l) {
                std::memcpy(T(l, 0), P(l, off), sizeof(Point));
                std::memcpy(T(l, last + 1 - off), P(l, last + 1), sizeof(Point));
                int i = first, j = last, ii = 1, jj = last - off;
                // Knot insertion is undone from both ends: the left sweep builds on the new point
                // before it, the right sweep on the one after it.
                while (j - i > t) {
                    const double ai = (u - U[i]) / (U[i + k + t] - U[i]);
                    const double aj = (u - U[j - t]) / (U[j + k] - U[j - t]);
                    Solve(set, P(l, i), 1.0 - ai, T(l, ii - 1), ai, T(l, ii));
                    Solve(set, P(l, j), aj, T(l, jj + 1), 1.0 - aj, T(l, jj));
                    ++i, ++ii, --j, --jj;
                }
                // When the sweeps have crossed, both have estimated the same point and the
                // estimates must agree. Otherwise an old point is left between them, and putting
                // the knot back must reproduce it.
                if (j - i < t) {
                    pass = DistSq(T(l, ii - 1), T(l, jj + 1)) <= bound_sq;
                } else {
                    const double ai = (u - U[i]) / (U[i + k + t] - U[i]);
                    double mix[4];
                    for (int c = 0; c < 4; ++c)
                        mix[c] = ai * T(l, ii + t + 1)[c] + (1.0 - ai) * T(l, ii - 1)[c];
                    pass = DistSq(P(l, i), mix) <= bound_sq;
                }
                if (pass && set.rational) {
                    // If the sweeps solved no new point, the start value stands and the weight
                    // test has nothing to reject.
                    double smallest = 1e25;
                    for (int a = first, b = last; b - a > t; ++a, --b)
                        smallest = std::min({smallest, T(l, a - off)[3], T(l, b - off)[3]});
                    pass = strict ? smallest > weight_floor : smallest >= weight_floor;
                }
            }
            if (!pass)
                break;
            for (int l = 0; l < set.lines; ++l)
                for (int i = first, j = last; j - i > t; ++i, --j) {
                    std::memcpy(P(l, i), T(l, i - off), sizeof(Point));
                    std::memcpy(P(l, j), T(l, j - off), sizeof(Point));
                }
            --first;
            ++last;
        }
        if (t == 0) {
            r = last_index + 1;
            continue;
        }
        // Knots rr + 1 ... move down by t, and the points behind the changed ones.
        const int m = static_cast<int>(U.size()) - 1;
        for (int idx = rr + 1; idx <= m; ++idx)
            U[idx - t] = U[idx];
        U.resize(U.size() - t);
        // The t surplus points lie around fout, and i and j widen alternately to enclose them.
        // With p = 3, s = 2, rr = 5 and t = 2, fout is 2 and i becomes 3, so points 2 and 3 are
        // dropped.
        const int fout = (2 * rr - s - p) / 2;
        int i = fout, j = fout;
        for (int l1 = 1; l1 < t; ++l1)
            if (l1 % 2 == 1)
                ++i;
            else
                --j;
        for (int l = 0; l < set.lines; ++l) {
            int jl = j;
            for (int idx = i + 1; idx < set.count; ++idx, ++jl)
                std::memcpy(P(l, jl), P(l, idx), sizeof(Point));
        }
        // Only the count shrinks. The stride and the size of pts stay, so every line still starts
        // where it did.
        set.count -= t;
        total += t;
        // The following value has moved down with the knots: for a run at 5 ... 7 with t = 2, one
        // occurrence stays at 5 and the next value starts at 6.
        r = last_index + 1 - t;
    }
    return total;
}
