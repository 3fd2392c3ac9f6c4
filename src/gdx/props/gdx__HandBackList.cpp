// gdx__HandBackList - copies the values of a query into the malloc list handed back to the
// caller; gdx__SortUnique - puts them in ascending order without repeats.
#include <algorithm>

#include "gdx_props_private.h"

int gdx__HandBackList(const double *values, int n, double **out, int *count)
{
    *out = nullptr;
    *count = 0;
    if (n <= 0)
        return 0;
    auto *list = static_cast<double *>(std::malloc(sizeof(double) * static_cast<std::size_t>(n)));
    if (list == nullptr)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    std::memcpy(list, values, sizeof(double) * static_cast<std::size_t>(n));
    *out = list;
    *count = n;
    return 0;
}

void gdx__SortUnique(double *values, int *n)
{
    std::sort(values, values + *n);
    *n = static_cast<int>(std::unique(values, values + *n) - values);
}
