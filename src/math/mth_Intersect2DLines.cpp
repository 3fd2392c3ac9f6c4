// mth_Intersect2DLines - intersection of two 2D lines given by points and directions.
#include <cmath>

#include "mth.h"

// Solves p0 + s0 * d0 = p1 + s1 * d1 by elimination, with a separate branch for a first line that
// has no x component to divide by.
int mth_Intersect2DLines(int flags, double tol, const double p0[2], const double d0[2], const double p1[2],
                         const double d1[2], double *t0, double *t1, double pt[2])
{
    const double ex = p1[0] - p0[0];
    const double ey = p1[1] - p0[1];
    double s0, s1;
    if (std::fabs(d0[0]) <= MTH_ZERO_TOL) {
        if (std::fabs(d1[0]) <= tol || std::fabs(d0[1]) <= tol)
            return MTH_PARALLELLINES;
        s1 = -ex / d1[0];
        s0 = (ey + s1 * d1[1]) / d0[1];
    } else {
        const double k = d0[1] / d0[0];
        const double r = -d1[1] + k * d1[0];
        if (!(std::fabs(r) > tol))
            return MTH_PARALLELLINES;
        // For p0 = (0, 0), d0 = (1, 1), p1 = (2, 0), d1 = (0, 1): r = -1, s1 = 2, s0 = 2.
        s1 = (ey - k * ex) / r;
        s0 = (ex + s1 * d1[0]) / d0[0];
    }
    if (flags & 0x2) {
        const double x = p1[0] + s1 * d1[0];
        const double y = p1[1] + s1 * d1[1];
        pt[0] = x;
        pt[1] = y;
        // Bit 0x2 alone yields just the point; without it the parameters are written even if 0x1
        // is clear.
        if (!(flags & 0x1))
            return 0;
    }
    *t0 = s0;
    *t1 = s1;
    return 0;
}
