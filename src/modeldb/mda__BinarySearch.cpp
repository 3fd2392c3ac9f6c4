// mda__BinarySearch - find a key in an ascending int array.
#include "ddf_private.h"

int mda__BinarySearch(const int32_t *sorted, int n, int32_t key)
{
    int lo = 0;
    int hi = n - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (sorted[mid] == key)
            return mid;
        if (sorted[mid] < key)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}
