// gcr__CheckFinite - every number handed to a creator is finite.
#include <cmath>

#include "gcr_private.h"

int gcr__CheckFinite(int64_t n, const double *values)
{
    for (int64_t i = 0; i < n; ++i)
        if (!std::isfinite(values[i]))
            return gcr__Refuse(GCR_INVALID_ARG);
    return 0;
}
