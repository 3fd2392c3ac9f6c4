// mth_IsDegenerateTriangle - is a triangle's area at most tol?
#include <cmath>

#include "mth.h"

// Takes the area as half the cross product of two edges from p0, so tol is an area: (0, 0), (4,
// 0), (0, 3) gives 6.
int mth_IsDegenerateTriangle(int dim, double tol, const double *p0, const double *p1, const double *p2)
{
    double area;
    if (dim == 2) {
        const double ax = p1[0] - p0[0], ay = p1[1] - p0[1];
        const double bx = p2[0] - p0[0], by = p2[1] - p0[1];
        area = 0.5 * std::fabs(ax * by - ay * bx);
    } else if (dim == 3) {
        double a[3], b[3], c[3];
        mth_Sub(3, p1, p0, a);
        mth_Sub(3, p2, p0, b);
        mth_Cross(a, b, c);
        area = 0.5 * mth_Length(3, c);
    } else {
        // Other dimensions are reported as not degenerate.
        return 0;
    }
    return area <= tol ? 1 : 0;
}
