// mth_MergeAngleRanges - union of angular ranges across the 2 pi wrap.
#include <cmath>
#include <cstdlib>

#include "mpm.h"
#include "mth.h"
#include "mth_private.h"

namespace {

// A strict weak ordering of starts, NaNs last, for a stable sort.
bool Before(double a, double b)
{
    if (std::isnan(a))
        return false;
    if (std::isnan(b))
        return true;
    return a < b;
}

template <class R, double R::*Lo, double R::*Hi>
int Merge(int flags, int n, R *ranges, int *nout, R **out)
{
    if (n < 1) {
        *nout = 0;
        *out = nullptr;
        return 0;
    }
    // Sort by start in place, stably (insertion sort).
    for (int i = 1; i < n; ++i) {
        const R r = ranges[i];
        int j = i;
        for (; j > 0 && Before(r.*Lo, ranges[j - 1].*Lo); --j)
            ranges[j] = ranges[j - 1];
        ranges[j] = r;
    }

    auto *merged = static_cast<R *>(std::malloc(static_cast<size_t>(n) * sizeof(R)));
    if (!merged)
        return mpm_IssueMessage(0, MTH_NOMEMORY, MPM_FATAL);
    const double slack = (flags & 0x1) ? MTH_ANGLE_SLACK : -MTH_ANGLE_SLACK;
    int count = 0;
    merged[count++] = ranges[0];
    for (int i = 1; i < n; ++i) {
        R &last = merged[count - 1];
        if (last.*Hi + slack > ranges[i].*Lo) {
            if (ranges[i].*Hi > last.*Hi)
                last.*Hi = ranges[i].*Hi;
        } else {
            merged[count++] = ranges[i];
        }
    }

    // Across the wrap: a last range running past 2 pi takes in every leading range that
    // it reaches there, not only the first.
    int first = 0;
    while (count - first > 1) {
        R &last = merged[count - 1];
        const R &lead = merged[first];
        if (!(last.*Hi > mth__ANGLE_WRAP && lead.*Lo + MTH_TWO_PI < last.*Hi + slack))
            break;
        if (lead.*Hi + MTH_TWO_PI > last.*Hi)
            last.*Hi = lead.*Hi + MTH_TWO_PI;
        ++first;
    }
    if (first > 0) {
        for (int i = first; i < count; ++i)
            merged[i - first] = merged[i];
        count -= first;
    }
    *nout = count;
    *out = merged;
    return 0;
}
} // namespace

int mth_MergeAngleRanges(int flags, int n, mth_AngleRange *ranges, int *nout, mth_AngleRange **out)
{
    return Merge<mth_AngleRange, &mth_AngleRange::start, &mth_AngleRange::end>(flags, n, ranges, nout, out);
}

int mth_MergeAngleRanges(int flags, int n, mth_Range *ranges, int *nout, mth_Range **out)
{
    return Merge<mth_Range, &mth_Range::lo, &mth_Range::hi>(flags, n, ranges, nout, out);
}
