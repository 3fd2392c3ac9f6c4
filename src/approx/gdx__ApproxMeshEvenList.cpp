// gdx__ApproxMeshEvenList - an evenly spaced list of normalised parameters.
#include "gdx_approx_private.h"
#include "gdx_private.h"

// Replaces the list with n evenly spaced values, at least two: n = 5 gives 0, 0.25, 0.5, 0.75 and
// 1. A failed allocation leaves the old list untouched.
int gdx__ApproxMeshEvenList(int n, gdx__ParmList *list)
{
    if (n < 2)
        n = 2;
    auto *values = static_cast<double *>(gdx__HeapAlloc(static_cast<std::size_t>(n) * sizeof(double)));
    if (!values)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    for (int i = 0; i < n - 1; ++i)
        values[i] = static_cast<double>(i) / (n - 1);
    values[n - 1] = 1.0;
    std::free(list->values);
    list->values = values;
    list->count = n;
    return 0;
}
