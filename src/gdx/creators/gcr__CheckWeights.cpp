// gcr__CheckWeights - the weights of homogeneous control points are positive and finite,
// and whether they are all equal.
#include <cmath>

#include "gcr_private.h"

int gcr__CheckWeights(int64_t count, const double *points, int stride, int *uniform)
{
    const double zero_tol = gcr__Tol().ZERO_TOL;
    int same = 1;
    for (int64_t i = 0; i < count; ++i) {
        const double w = points[i * stride + 3];
        if (!(w > 0.0) || !std::isfinite(w))
            return gcr__Refuse(GCR_NURB_WEIGHT_ZERO);
        if (std::fabs(w - points[3]) > zero_tol)
            same = 0;
    }
    if (uniform)
        *uniform = same;
    return 0;
}
