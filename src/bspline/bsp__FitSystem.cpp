// bsp__FitSystem - the least-squares system with interpolated ends: compact basis rows,
// normal matrix and solves, shared by the least-squares fits.
#include <climits>

#include "bsp_private.h"
#include "gdx_eval_private.h"
#include "mth.h"

namespace {

// Rounds a byte count up to a multiple of 8.
std::size_t Align8(std::size_t n) { return (n + 7) & ~static_cast<std::size_t>(7); }

} // namespace

// The end control points are fixed to the first and last samples, which leaves M - 2 equations in
// N - 2 unknowns. One block holds the header and every array; nullptr means either sizes out of
// range or no memory.
bsp__FitSystem *bsp__NewFitSystem(int M, int N, int order)
{
    if (M < 3 || N < 3 || order < 2 || M > (1 << 26) || N > (1 << 26) || order > GDX_MAX_DEG + 1)
        return nullptr;
    // Two basis functions share a span only when their indices differ by at most order - 1, and N
    // - 2 unknowns differ by at most N - 3. Order 4 with N = 5 gives h = 2.
    const int h = std::min(order - 1, N - 3);
    const std::size_t rows = static_cast<std::size_t>(M - 2), cols = static_cast<std::size_t>(N - 2);
    const std::size_t doubles = rows * order + 2 * rows + cols * (2 * h + 1) + 3 * rows + 3 * cols;
    const std::size_t ints = rows + 2 * cols;
    const std::size_t head = Align8(sizeof(bsp__FitSystem));
    const std::size_t bytes = head + sizeof(double) * doubles + Align8(sizeof(int) * ints);
    auto *base = static_cast<unsigned char *>(gdx__HeapAlloc(bytes));
    if (base == nullptr)
        return nullptr;
    auto *sys = reinterpret_cast<bsp__FitSystem *>(base);
    double *d = reinterpret_cast<double *>(base + head);
    sys->M = M;
    sys->N = N;
    sys->order = order;
    sys->h = h;
    sys->rows = d;
    d += rows * order;
    sys->ends = d;
    d += 2 * rows;
    sys->band = d;
    d += cols * (2 * h + 1);
    sys->res = d;
    d += 3 * rows;
    sys->rhs = d;
    d += 3 * cols;
    // The ints follow the doubles, so neither array needs padding for alignment.
    int *n = reinterpret_cast<int *>(d);
    sys->first = n;
    sys->range = n + rows;
    std::memset(sys->rows, 0, sizeof(double) * rows * order);
    return sys;
}

// Row r belongs to sample r + 1. This must run before bsp__FitFactor and bsp__FitSolve, which read
// the rows, first and range it fills.
int bsp__FitRows(bsp__FitSystem *sys, const double *params, const double *knots)
{
    const int M = sys->M, N = sys->N, k = sys->order, d = k - 1;
    // An empty range, first above last, lets min and max take the first row that arrives.
    for (int j = 0; j < N - 2; ++j) {
        sys->range[2 * j] = INT_MAX;
        sys->range[2 * j + 1] = -1;
    }
    double vals[GDX_MAX_DEG + 1];
    for (int r = 0; r < M - 2; ++r) {
        const double t = params[r + 1];
        const int s = gdx__FindKnotSpan(0, knots, N + k, k, t);
        if (int rc = gdx__BasisFunsAndDerivs(knots, s, d, t, 0, vals))
            return rc;
        // The fixed end functions are kept apart from the unknowns, for bsp__FitSolve to move to
        // the right-hand side.
        sys->ends[2 * r] = s == d ? vals[0] : 0.0;
        sys->ends[2 * r + 1] = s == N - 1 ? vals[d] : 0.0;
        // Span s carries functions s - d to s, less the fixed ones 0 and N - 1. With d = 3, N = 6,
        // s = 3, lo is 1 and hi is 3, so vals[1..3] land in row[0..2] and row[3] stays 0.
        const int lo = std::max(s - d, 1), hi = std::min(s, N - 2);
        double *row = sys->rows + static_cast<std::size_t>(r) * k;
        std::memset(row, 0, sizeof(double) * k);
        sys->first[r] = lo - 1;
        for (int c = lo; c <= hi; ++c) {
            row[c - lo] = vals[c - (s - d)];
            int *rg = sys->range + 2 * (c - 1);
            rg[0] = std::min(rg[0], r);
            rg[1] = std::max(rg[1], r);
        }
    }
    // A column that no sample reaches would make the normal matrix singular.
    for (int j = 0; j < N - 2; ++j)
        if (sys->range[2 * j + 1] < sys->range[2 * j])
            return GDX_SINGULAREQS;
    return 0;
}

// The factor depends on parameters and knots but not on the points, so one factorization serves
// every coordinate.
int bsp__FitFactor(bsp__FitSystem *sys)
{
    double *band = sys->band;
    if (int rc = gdx__FitBandMatrix(sys->M - 2, sys->N - 2, sys->order - 1, sys->rows, sys->first, sys->range, &band))
        return rc;
    return mth_BandDecomp(0, sys->band, sys->N - 2, sys->h);
}

// Needs the factored band; dim may be at most 3, the columns held by res and rhs.
void bsp__FitSolve(bsp__FitSystem *sys, const double *pts, int stride, int dim, double *ctrl)
{
    const int M = sys->M, N = sys->N, k = sys->order;
    const std::size_t rows = static_cast<std::size_t>(M - 2), cols = static_cast<std::size_t>(N - 2);
    const double *Q0 = pts;
    const double *QL = pts + static_cast<std::size_t>(M - 1) * stride;
    for (int c = 0; c < dim; ++c) {
        double *res = sys->res + c * rows;
        // Subtracts what the fixed end points already contribute to this sample.
        for (std::size_t r = 0; r < rows; ++r)
            res[r] = pts[(r + 1) * stride + c] - sys->ends[2 * r] * Q0[c] - sys->ends[2 * r + 1] * QL[c];
        double *rhs = sys->rhs + c * cols;
        for (std::size_t j = 0; j < cols; ++j) {
            double sum = 0.0;
            for (int r = sys->range[2 * j]; r <= sys->range[2 * j + 1]; ++r) {
                // A row inside the range may still not store column j, so the position is tested
                // before indexing.
                const int pos = static_cast<int>(j) - sys->first[r];
                if (pos >= 0 && pos < k)
                    sum += sys->rows[static_cast<std::size_t>(r) * k + pos] * res[r];
            }
            rhs[j] = sum;
        }
        mth_BandSolve(0, sys->band, N - 2, sys->h, rhs, rhs);
    }
    for (int i = 0; i < N; ++i) {
        double *P = ctrl + 4 * static_cast<std::size_t>(i);
        for (int c = 0; c < 3; ++c) {
            if (c >= dim)
                P[c] = 0.0;
            else if (i == 0)
                P[c] = Q0[c];
            else if (i == N - 1)
                P[c] = QL[c];
            else
                P[c] = sys->rhs[c * cols + (i - 1)];
        }
        // Output is four doubles per point with weight 1, whatever dim is.
        P[3] = 1.0;
    }
}
