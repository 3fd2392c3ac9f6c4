// gcr__CheckRange - an active range runs forward inside the knot domain (within
// KNOT_TOL), or is the whole knot vector of an unclamped direction.
#include <cmath>

#include "gcr_private.h"

int gcr__CheckRange(int degree, int n, const double *knots, const double range[2])
{
    const double s0 = range[0], s1 = range[1];
    if (!std::isfinite(s0) || !std::isfinite(s1) || !(s0 < s1))
        return gcr__Refuse(GCR_INVALID_ARG);
    if (s0 == knots[0] && s1 == knots[n + degree])
        return 0;
    const double tol = gcr__Tol().KNOT_TOL;
    if (s0 < knots[degree] - tol || s1 > knots[n] + tol)
        return gcr__Refuse(GCR_INVALID_ARG);
    return 0;
}
