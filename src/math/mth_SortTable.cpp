// mth_SortTable - stable sort of table rows by a key column, with a companion array.
#include "mpm.h"
#include "mth.h"

int mth_SortTable(int order, int rows, int rowLength, double *table, int keyColumn, void **companion)
{
    if (order != 1 && order != 2)
        return mpm_IssueMessage(0, MTH_INVALID_OPT, MPM_ERROR);
    if (rows <= 1)
        return 0;
    if (rowLength < 1 || keyColumn < 0 || keyColumn >= rowLength)
        return mpm_IssueMessage(0, MTH_INVALID_OPT, MPM_ERROR);

    auto row = [&](int r) { return table + static_cast<std::ptrdiff_t>(r) * rowLength; };
    auto key = [&](int r) { return row(r)[keyColumn]; };
    // Insertion sort by exchanges of neighbouring rows: a row passes its predecessor
    // only when its key is strictly smaller (ascending) or larger (descending), so rows
    // with equal keys keep their order.
    for (int i = 1; i < rows; ++i) {
        for (int j = i; j > 0; --j) {
            const bool passes = order == 1 ? key(j) < key(j - 1) : key(j) > key(j - 1);
            if (!passes)
                break;
            mth_SwapArrays(rowLength, row(j - 1), row(j));
            if (companion)
                mth_SwapPtrs(1, companion + j - 1, companion + j);
        }
    }
    return 0;
}
