// mth_SortDoubles - stable in-place sort of a double array.
#include "mth.h"

void mth_SortDoubles(int order, int n, double *values)
{
    // Insertion sort: a value moves in front of its predecessor only when strictly
    // smaller (ascending) or larger (descending), so equal values keep their order.
    const bool ascending = order == 1;
    for (int i = 1; i < n; ++i) {
        const double v = values[i];
        int j = i;
        while (j > 0 && (ascending ? v < values[j - 1] : v > values[j - 1])) {
            values[j] = values[j - 1];
            --j;
        }
        values[j] = v;
    }
}
