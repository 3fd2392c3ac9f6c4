// gcr__CheckFinite - every number, or every coordinate of points, handed to a creator is
// finite.
#include <cmath>

#include "gcr_private.h"

int gcr__CheckFinite(int64_t n, const double *values)
{
    for (int64_t i = 0; i < n; ++i)
        if (!std::isfinite(values[i]))
            return gcr__Refuse(GCR_INVALID_ARG);
    return 0;
}

int gcr__CheckFinitePoints(int64_t count, const double *points, int stride)
{
    for (int64_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(points[i * stride + k]))
                return gcr__Refuse(GCR_INVALID_ARG);
    return 0;
}
