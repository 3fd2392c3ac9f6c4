// bsp__ElevateLine - the knots and control points of one knot direction raised by one
// degree, shared by the curve and the surface elevation.
#include "bsp_private.h"

int bsp__ElevatedKnots(const double *knots, int degree, int num_of_ctrl_pts, double *out)
{
    const double *U = knots;
    const int p = degree;
    const double start = U[p];
    const double end = U[num_of_ctrl_pts];
    int c = 0;
    auto put = [&](double x) {
        if (out != nullptr)
            out[c] = x;
        ++c;
    };
    for (int k = 0; k < p + 2; ++k)
        put(start);
    // Each run of equal values strictly inside the domain, with one more occurrence.
    for (int j = p + 1; j < num_of_ctrl_pts; ++j) {
        if (U[j] <= start || U[j] >= end)
            continue;
        put(U[j]);
        if (U[j + 1] != U[j])
            put(U[j]);
    }
    for (int k = 0; k < p + 2; ++k)
        put(end);
    return c;
}

void bsp__ElevationSpans(const double *knots, int num_of_knots, const double *new_knots, int new_ctrl_pts,
                         int *spans)
{
    const double *U = knots;
    const int m = num_of_knots - 1;
    int s = 0;
    for (int i = 0; i < new_ctrl_pts; ++i) {
        // The first span (from the previous one on) that holds U'[i]; when none does
        // before the last knot, the previous span stays.
        for (int k = s; k < m; ++k)
            if (U[k] <= new_knots[i] && new_knots[i] < U[k + 1]) {
                s = k;
                break;
            }
        spans[i] = s;
    }
}

void bsp__ElevateLine(const bsp__ElevateDirection &dir, const double *P, std::size_t in_stride, double *Q,
                      std::size_t out_stride)
{
    const double *U = dir.knots;
    const double *V = dir.new_knots;
    const int p = dir.degree;
    const int last = dir.new_ctrl_pts - 1;
    auto q = [&](int i) { return Q + out_stride * static_cast<std::size_t>(i); };
    double A[GDX_MAX_DEG + 1][4];
    double B[GDX_MAX_DEG + 1][4];
    for (int i = 0; i <= last; ++i) {
        // A clamped end keeps its end point exactly.
        if (i == 0 && dir.clamped_start) {
            std::memcpy(q(0), P, sizeof A[0]);
            continue;
        }
        if (i == last && dir.clamped_end) {
            std::memcpy(q(last), P + in_stride * static_cast<std::size_t>(dir.num_ctrl_pts - 1), sizeof A[0]);
            continue;
        }
        // The average of the p + 1 blossom values of span s at V[i + 1 ... i + p + 1],
        // one argument left out in turn: B carries the values with no argument left out
        // yet, A the sum of those with one left out.
        const int s = dir.spans[i];
        for (int j = 0; j <= p; ++j) {
            std::memcpy(A[j], P + in_stride * static_cast<std::size_t>(s - p + j), sizeof A[j]);
            std::memcpy(B[j], A[j], sizeof B[j]);
        }
        for (int r = p; r >= 1; --r) {
            const double T1 = V[i + r];
            const double T2 = V[i + r + 1];
            for (int k = p; k >= p - r + 1; --k) {
                const int j = p - k;
                const double a = U[s - j];
                const double b = U[s - j + r];
                const double inv = 1.0 / (b - a);
                const double b2 = (b - T2) * inv, a2 = (T2 - a) * inv;
                const double b1 = (b - T1) * inv, a1 = (T1 - a) * inv;
                for (int c = 0; c < 4; ++c) {
                    B[k][c] = b2 * B[k - 1][c] + a2 * B[k][c];
                    A[k][c] = b1 * A[k - 1][c] + a1 * A[k][c] + B[k][c];
                }
            }
        }
        for (int c = 0; c < 4; ++c)
            q(i)[c] = A[p][c] / (p + 1);
    }
}
