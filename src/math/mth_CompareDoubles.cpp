// mth_CompareDoubles - comparator of doubles for qsort and bsearch.
#include <cmath>
#include <cstring>

#include "mth.h"

int mth_CompareDoubles(const void *a, const void *b)
{
    double x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    // NaNs order after every number and equal to each other, so that the comparison is
    // a consistent ordering for the sort routines.
    const bool xnan = std::isnan(x), ynan = std::isnan(y);
    if (xnan || ynan)
        return xnan == ynan ? 0 : (xnan ? 1 : -1);
    if (x < y)
        return -1;
    if (x == y)
        return 0;
    return 1;
}
