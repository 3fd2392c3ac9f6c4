// gdx__MergeParmList - merges one column of sorted parameter pairs into a sorted list of
// parameters, values within PARM_SPACE_PNT_TOL taken once.
#include <cstdlib>

#include "gdx_approx_private.h"
#include "gdx_private.h"

// Walks the chosen column of the pairs and the old list together, both ascending, into a new array
// with room for the two combined. The old list is then freed and the new one trimmed to the values
// taken. Without pairs the list and its count stay as they were.
int gdx__MergeParmList(int n, const double (*pairs)[2], int column, int *m, double **list)
{
    const int have = *m > 0 && *list ? *m : 0;
    if (n <= 0 || !pairs)
        return 0; // the list is the result
    // Column 1 is the first entry of a pair; any other value selects the second.
    const int c = column == 1 ? 0 : 1;
    const std::size_t room = static_cast<std::size_t>(n) + static_cast<std::size_t>(have);
    auto *merged = static_cast<double *>(gdx__HeapAlloc(room * sizeof(double)));
    if (!merged)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    const double tol = gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
    const double *old = *list;
    int i = 0;
    int j = 0;
    std::size_t taken = 0;
    while (i < n && j < have) {
        const double a = pairs[i][c];
        const double b = old[j];
        const double diff = a - b;
        if (diff < -tol) {
            merged[taken++] = a;
            ++i;
        } else if (diff > tol) {
            merged[taken++] = b;
            ++j;
        } else {
            // A near match keeps the list's value and advances both sides: with a tolerance of
            // 0.01, pairs 1.0, 2.0 and list 1.005, 3.0 give 1.005, 2.0, 3.0.
            merged[taken++] = b;
            ++i;
            ++j;
        }
    }
    for (; i < n; ++i)
        merged[taken++] = pairs[i][c];
    for (; j < have; ++j)
        merged[taken++] = old[j];

    std::free(*list);
    *list = merged;
    *m = static_cast<int>(taken);
    if (taken < room) {
        void *shrunk = gdx__HeapRealloc(merged, taken * sizeof(double));
        if (!shrunk)
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        *list = static_cast<double *>(shrunk);
    }
    return 0;
}
