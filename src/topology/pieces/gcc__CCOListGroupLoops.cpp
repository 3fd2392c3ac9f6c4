// gcc__CCOListGroupLoops - closed parameter loops in groups of an outer loop and its
// holes, oriented counter-clockwise and clockwise.
#include <cstdlib>
#include <vector>

#include "mth.h"
#include "topology_private.h"

namespace {
// The signed area of the loop's polyline.
int loop_area(CCO *chain, double *area)
{
    double *pts = nullptr;
    int n = 0;
    if (int status = gcc__CCOLinearApprox(0, chain, 0.01, &pts, &n))
        return status;
    *area = mth_PolygonArea(n, 3, pts);
    std::free(pts);
    return 0;
}
} // namespace

// On success the caller owns the array and the *count lists in it; on failure it gets null and 0.
int gcc__CCOListGroupLoops(int, CCO_LIST *list, CCO_LIST **groups, int *count)
{
    *groups = nullptr;
    *count = 0;
    if (list->count <= 0)
        return mpm_IssueMessage(0, GCC_EMPTY_CCO, MPM_ERROR);
    // Room for the worst case, each loop a group of its own: the group count, then a member count
    // and an index per loop, which is 7 entries for 3 loops.
    std::vector<int> table(2 * static_cast<size_t>(list->count) + 1, 0);
    if (int status = gcc__CCOListNestLoops(0, list, table.data()))
        return status;
    const int g = table[0];
    // Zeroed, so that fail can free lists that nothing was appended to.
    auto *out = static_cast<CCO_LIST *>(std::calloc(static_cast<size_t>(g), sizeof(CCO_LIST)));
    if (out == nullptr)
        return mpm_IssueMessage(0, GCC_NOMEMORY, MPM_FATAL);
    auto fail = [&](int status) {
        for (int i = 0; i < g; ++i)
            gcc__CCOListFree(0, &out[i]);
        std::free(out);
        return status;
    };
    // With loop 1 a hole of loop 0 and loop 2 apart, the table reads 2, 2, 0, 1, 1, 2: two groups,
    // then two members 0 and 1, then one member 2. The outer loop comes first in its group, hence
    // the test of m == 0 below.
    int at = 1;
    for (int k = 0; k < g; ++k) {
        const int members = table[at++];
        for (int m = 0; m < members; ++m) {
            const int index = table[at++];
            if (int status = gcc__CCOListAppendCCO(0, list->owner, &list->ccos[index], &out[k]))
                return fail(status);
            CCO &loop = out[k].ccos[out[k].count - 1];
            // An area of exactly 0 leaves the loop running as it does.
            double area = 0.0;
            if (int status = loop_area(&loop, &area))
                return fail(status);
            // The outer loop runs counter-clockwise, its holes clockwise.
            if (m == 0 ? area < 0.0 : area > 0.0)
                gcc__CCOReverse(0, &loop);
        }
    }
    *groups = out;
    *count = g;
    return 0;
}
