// mth_IsPolylineLinear - does a polyline run straight through all its points?
#include "mth.h"

int mth_IsPolylineLinear(const double *pts, int n, int dim, double /*pointTol*/, double tol)
{
    if (n < 3)
        return 1;
    for (int i = 0; i + 2 < n; ++i) {
        const double *p = pts + static_cast<std::ptrdiff_t>(i) * dim;
        if (!mth_IsCollinear(dim, tol, p, p + dim, p + 2 * dim))
            return 0;
    }
    return 1;
}
