// bsp__RemoveKnotLines - the knot-removal recurrence on one knot direction, for every
// line of control points at once.
#include <algorithm>

#include "bsp_private.h"

namespace {

double Dist2(const double *a, const double *b)
{
    double e = 0.0;
    for (int c = 0; c < 4; ++c)
        e += (a[c] - b[c]) * (a[c] - b[c]);
    return e;
}

} // namespace

// Each round solves the new points of all lines into temp, and the control points are overwritten
// only when every line has passed. A failed round therefore leaves the result of the previous one
// intact. The lines share one knot vector, so an occurrence goes from all of them or from none.
int bsp__RemoveKnotLines(double *U, int m, int n, int p, double u, int r, int s, int num,
                         const bsp__RemovalRule &rule, const bsp__RemovalLines &lines, double *temp)
{
    const int k = p + 1;
    int first = r - p, last = r - s, t = 0;
    auto pt = [&](int l, int i) { return lines.P + l * lines.line_stride + static_cast<std::size_t>(i) * lines.pt_stride; };
    auto tp = [&](int l, int i) { return temp + 4 * (static_cast<std::size_t>(l) * BSP_REMOVAL_TEMP + i); };
    while (t < num) {
        const int off = first - 1;
        bool pass = true;
        for (int l = 0; l < lines.nl && pass; ++l) {
            std::memcpy(tp(l, 0), pt(l, off), 4 * sizeof(double));
            std::memcpy(tp(l, last + 1 - off), pt(l, last + 1), 4 * sizeof(double));
            int i = first, j = last, ii = 1, jj = last - off;
            while (j - i > t) {
                // For p = 2, U = 0 0 0 1 2 2 2 and u = 1 (r = 3, s = 1), i = 1 and j = 2 give ai =
                // aj = 0.5. The estimates are then 2 P1 - P0 and 2 P2 - P3, and they have to meet.
                const double ai = (u - U[i]) / (U[i + k + t] - U[i]);
                const double aj = (u - U[j - t]) / (U[j + k] - U[j - t]);
                for (int c = 0; c < 4; ++c) {
                    tp(l, ii)[c] = (pt(l, i)[c] - (1.0 - ai) * tp(l, ii - 1)[c]) / ai;
                    tp(l, jj)[c] = (pt(l, j)[c] - aj * tp(l, jj + 1)[c]) / (1.0 - aj);
                }
                // The weight is replaced before the indices advance, because the next step reads
                // this point as its neighbour.
                if (rule.weight_from_first) {
                    tp(l, ii)[3] = pt(l, 0)[3];
                    tp(l, jj)[3] = pt(l, 0)[3];
                }
                ++i, ++ii;
                --j, --jj;
            }
            if (j - i < t) {
                pass = Dist2(tp(l, ii - 1), tp(l, jj + 1)) <= rule.bound;
                // Compaction keeps just one of the two estimates; in the example above P1 is
                // dropped and P2 stays. With the mean in both slots it does not matter which one
                // survives.
                if (pass && rule.average)
                    for (int c = 0; c < 4; ++c)
                        tp(l, ii - 1)[c] = tp(l, jj + 1)[c] = 0.5 * (tp(l, ii - 1)[c] + tp(l, jj + 1)[c]);
            } else {
                const double a = (u - U[i]) / (U[i + k + t] - U[i]);
                double mix[4];
                for (int c = 0; c < 4; ++c)
                    mix[c] = a * tp(l, ii + t + 1)[c] + (1.0 - a) * tp(l, ii - 1)[c];
                pass = Dist2(pt(l, i), mix) <= rule.bound;
            }
            // A negative floor switches the test off. It runs after the averaging, so it sees the
            // weights that would be stored.
            if (pass && rule.weight_floor >= 0.0) {
                double wmin = 1e25;
                for (int a = first, b = last; b - a > t; ++a, --b)
                    wmin = std::min({wmin, tp(l, a - off)[3], tp(l, b - off)[3]});
                pass = rule.floor_inclusive ? wmin >= rule.weight_floor : wmin > rule.weight_floor;
            }
            // A NaN from a degenerate span fails every comparison above.
        }
        if (!pass)
            break;
        for (int l = 0; l < lines.nl; ++l)
            for (int i = first, j = last; j - i > t; ++i, --j) {
                std::memcpy(pt(l, i), tp(l, i - off), 4 * sizeof(double));
                std::memcpy(pt(l, j), tp(l, j - off), 4 * sizeof(double));
            }
        --first;
        ++last;
        ++t;
    }
    if (t == 0)
        return 0;
    // Nothing is cleared behind the shifted knots: the last t entries of U, like the last t points
    // of each line, keep stale values that the caller must cut off through its counts.
    for (int i = r + 1; i <= m; ++i)
        U[i - t] = U[i];
    const int fout = (2 * r - s - p) / 2;
    for (int l = 0; l < lines.nl; ++l) {
        int i = fout, j = fout;
        for (int q = 1; q < t; ++q) {
            if (q % 2 == 1)
                ++i;
            else
                --j;
        }
        // The copy must run upwards, since source and target ranges overlap and each target lies t
        // points below its source.
        for (int q = i + 1; q < n; ++q, ++j)
            std::memcpy(pt(l, j), pt(l, q), 4 * sizeof(double));
    }
    return t;
}
