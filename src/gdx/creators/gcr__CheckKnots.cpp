// gcr__CheckKnots - a knot vector is finite and non-decreasing with a domain of positive
// length.
#include <cmath>

#include "gcr_private.h"

int gcr__CheckKnots(int degree, int n, const double *knots)
{
    const int count = n + degree + 1;
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1]))
            return gcr__Refuse(GCR_INVALID_ARG);
    if (!(knots[degree] < knots[n]))
        return gcr__Refuse(GCR_INVALID_ARG);
    return 0;
}
