// mth_MergeBoxRanges - union of the boxes' intervals on one axis.
#include <cstdlib>

#include "mpm.h"
#include "mth.h"

// Sorts the boxes by their minimum on the chosen axis, then sweeps them once, growing the current
// interval while the next one starts strictly before its end. On success the caller receives a
// malloc'd array in ascending order and must free it; on failure nranges and ranges are left
// untouched.
int mth_MergeBoxRanges(int /*flags*/, int n, const mth_Box3 *boxes, int axis, int *nranges, mth_Range **ranges)
{
    if (n < 1)
        return mpm_IssueMessage(0, MTH_INVALID_RANGE, MPM_FATAL);
    if (axis < 0 || axis > 2)
        return mpm_IssueMessage(0, MTH_INVALID_OPT, MPM_ERROR);

    // A table of rows (min x, y, z, max x, y, z), sorted by min on the axis.
    constexpr int row = 6;
    auto *table = static_cast<double *>(std::malloc(static_cast<size_t>(n) * row * sizeof(double)));
    if (!table)
        return mpm_IssueMessage(0, MTH_NOMEMORY, MPM_FATAL);
    struct TableGuard {
        double *p;
        ~TableGuard() { std::free(p); }
    } guard{table};

    for (int i = 0; i < n; ++i) {
        double *r = table + static_cast<std::ptrdiff_t>(i) * row;
        for (int c = 0; c < 3; ++c) {
            // Checked on all three axes, not just the chosen one, so one inverted box rejects the
            // whole call.
            if (boxes[i].max[c] < boxes[i].min[c])
                return mpm_IssueMessage(0, MTH_MINMAX, MPM_ERROR);
            r[c] = boxes[i].min[c];
            r[3 + c] = boxes[i].max[c];
        }
    }
    if (const int status = mth_SortTable(1, n, row, table, axis, nullptr))
        return status;

    // Each box opens at most one interval, so n slots are enough.
    auto *out = static_cast<mth_Range *>(std::malloc(static_cast<size_t>(n) * sizeof(mth_Range)));
    if (!out)
        return mpm_IssueMessage(0, MTH_NOMEMORY, MPM_FATAL);
    int count = 0;
    out[count++] = {table[axis], table[3 + axis]};
    for (int i = 1; i < n; ++i) {
        const double lo = table[static_cast<std::ptrdiff_t>(i) * row + axis];
        const double hi = table[static_cast<std::ptrdiff_t>(i) * row + 3 + axis];
        // Intervals 0..2, 1..3 and 3..4 give 0..3 and 3..4: 1 is below 2 and extends, 3 is not
        // below 3 and opens a new one.
        mth_Range &cur = out[count - 1];
        if (lo >= cur.hi)
            out[count++] = {lo, hi}; // touching intervals stay apart
        else if (hi > cur.hi)
            cur.hi = hi;
    }
    *nranges = count;
    *ranges = out;
    return 0;
}
