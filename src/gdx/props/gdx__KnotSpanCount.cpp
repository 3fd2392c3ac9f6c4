// gdx__KnotSpanCount - the number of distinct knot spans that an interval of a knot
// vector meets.
#include "bsp.h"
#include "gdx_props_private.h"

int gdx__KnotSpanCount(int n, const double *knots, double b0, double b1, int *count)
{
    *count = 1;
    if (knots == nullptr || n < 1)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    int m = 0;
    double *values = nullptr;
    int *mults = nullptr;
    if (int status = gdx__DistinctKnots(0, n, knots, &m, &values, &mults))
        return status;
    gdx__MallocGuard free_values(values), free_mults(mults);
    // i: the first distinct value after b0; j: the last one before b1, not below i - 1.
    int i = 1;
    while (i < m && !(values[i] > b0))
        ++i;
    int j = m - 1;
    while (j > i - 1 && !(values[j] < b1))
        --j;
    const int spans = j - i + 2;
    *count = spans < 1 ? 1 : spans;
    return 0;
}
