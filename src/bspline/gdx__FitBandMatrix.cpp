// gdx__FitBandMatrix - the normal matrix of a compact basis matrix in band form.
#include "bsp_private.h"
#include "mth.h"

// Forms the products of each basis column with its neighbours, where compact row r holds degree +
// 1 values starting at column first_column[r]. A buffer passed in *band is overwritten and must
// hold columns * (2h + 1) doubles; when *band is null, one is allocated and left to the caller.
int gdx__FitBandMatrix(int rows, int columns, int degree, const double *basis_rows, const int *first_column,
                       const int *row_ranges, double **band)
{
    if (rows < 1 || columns < 1 || degree < 0)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // With few columns the band cannot be wider than the matrix: degree 5 and 3 columns give h =
    // 2.
    const int h = std::min(degree, columns - 1);
    const int k = degree + 1;
    const std::size_t size = static_cast<std::size_t>(columns) * (2 * h + 1);
    bsp__HeapDoubles column(bsp__AllocDoubles(static_cast<std::size_t>(rows)));
    if (!column)
        return bsp__NoMemory();
    double *out = *band;
    if (out == nullptr) {
        out = bsp__AllocDoubles(size);
        if (out == nullptr)
            return bsp__NoMemory();
    }
    std::memset(out, 0, sizeof(double) * size);
    // value(r, j): the compact row r at position j - first(r), zero outside the row.
    auto value = [&](int r, int j) {
        const int pos = j - first_column[r];
        return pos >= 0 && pos < k ? basis_rows[static_cast<std::size_t>(r) * k + pos] : 0.0;
    };
    for (int i = 0; i < columns; ++i) {
        const int lo = std::max(row_ranges[2 * i], 0), hi = std::min(row_ranges[2 * i + 1], rows - 1);
        for (int r = lo; r <= hi; ++r)
            column[r] = value(r, i);
        for (int j = std::max(0, i - h); j <= std::min(columns - 1, i + h); ++j) {
            // Only rows shared by both columns count. Outside lo to hi, column still holds values
            // from earlier columns, so the sum must not leave that range.
            const int a = std::max(lo, row_ranges[2 * j]), b = std::min(hi, row_ranges[2 * j + 1]);
            double sum = 0.0;
            for (int r = a; r <= b; ++r)
                sum += column[r] * value(r, j);
            out[mth_BandIndex(h, i, j)] = sum;
        }
    }
    *band = out;
    return 0;
}
