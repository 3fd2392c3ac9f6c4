// mth_PointInPolygon - a point on an edge of, inside or outside a closed polygon.
#include <cstdlib>

#include "mpm.h"
#include "mth.h"

int mth_PointInPolygon(int /*flags*/, int dim, const double pt[2], int n, const double *poly, double tol,
                       int *where)
{
    if (dim < 2)
        return mpm_IssueMessage(0, MTH_INVALID_RANGE, MPM_ERROR);
    auto vertex = [&](int i) { return poly + static_cast<std::ptrdiff_t>(i) * dim; };

    // On an edge: within tol of the edge's line with the foot between its ends, or
    // within tol of its start (which also covers the outer side of a corner).
    for (int i = 0; i < n; ++i) {
        const double *p = vertex(i == 0 ? n - 1 : i - 1);
        const double *q = vertex(i);
        double foot[2], t;
        const double dist = mth_ClosestOnLine(1, 2, pt, p, q, foot, &t);
        if ((dist <= tol && t >= 0.0 && t <= 1.0) || mth_Distance(2, pt, p) <= tol) {
            *where = 0;
            return 0;
        }
    }

    // Otherwise the point as a one-point polyline of dim coordinates (only x and y are
    // given) against the polygon.
    constexpr int LOCAL = 8;
    double local[LOCAL];
    double *single = dim <= LOCAL ? local : static_cast<double *>(std::malloc(static_cast<size_t>(dim) * sizeof(double)));
    if (!single)
        return mpm_IssueMessage(0, MTH_NOMEMORY, MPM_FATAL);
    single[0] = pt[0];
    single[1] = pt[1];
    for (int c = 2; c < dim; ++c)
        single[c] = 0.0;
    int result = 2;
    const int status = mth_PolygonContainment(0, dim, 1, single, n, poly, &result);
    if (single != local)
        std::free(single);
    if (status)
        return status;
    *where = result == -1 ? -1 : 1;
    return 0;
}
