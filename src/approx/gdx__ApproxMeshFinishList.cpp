// gdx__ApproxMeshFinishList - a parameter list made to run from exactly 0 to exactly 1.
#include "gdx_approx_private.h"
#include "gdx_private.h"

// Rebuilds the list between fixed ends, keeping only values that rise above the last one kept: 0,
// 0.4, 0.4, 1 becomes 0, 0.4, 1.
int gdx__ApproxMeshFinishList(gdx__ParmList *list)
{
    const int n = list->count;
    // The two extra slots are for the ends; an empty list becomes 0, 1.
    auto *values = static_cast<double *>(gdx__HeapAlloc(static_cast<std::size_t>(n + 2) * sizeof(double)));
    if (!values)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    int m = 0;
    values[m++] = 0.0;
    for (int i = 0; i < n; ++i) {
        const double x = list->values[i];
        if (x > values[m - 1] && x < 1.0)
            values[m++] = x;
    }
    values[m++] = 1.0;
    std::free(list->values);
    list->values = values;
    list->count = m;
    return 0;
}
