// mth_FitLine2D - least-squares line through 2D points.
#include <cmath>

#include "mth.h"

// Fits a line to n points lying stride doubles apart and returns two points on it, or a point and
// a direction with bit 0x2. Two points are used as they are; more go through a regression along
// the axis of larger spread. On a return of 1, a and b are untouched.
int mth_FitLine2D(int flags, const double *pts, int n, int stride, double tol, double a[2], double b[2])
{
    if (n < 2 || pts == nullptr)
        return 1;
    const double *p0 = pts;
    if (n == 2) {
        const double *p1 = pts + stride;
        if (mth_Distance(2, p0, p1) <= tol)
            return 1;
        const double ax = p0[0], ay = p0[1];
        a[0] = ax;
        a[1] = ay;
        b[0] = p1[0];
        b[1] = p1[1];
        if (flags & 0x2) {
            b[0] -= ax;
            b[1] -= ay;
        }
        return 0;
    }

    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0, syy = 0.0;
    double xmin = p0[0], xmax = p0[0], ymin = p0[1], ymax = p0[1];
    for (int i = 0; i < n; ++i) {
        const double *p = pts + static_cast<std::ptrdiff_t>(i) * stride;
        const double x = p[0], y = p[1];
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
        if (x < xmin)
            xmin = x;
        if (x > xmax)
            xmax = x;
        if (y < ymin)
            ymin = y;
        if (y > ymax)
            ymax = y;
    }
    const double N = n;
    // This is n times the sum of squared deviations: x = 0, 1, 2 gives 3 * 5 - 9 = 6. So tol
    // bounds that quantity here, not a distance as for two points.
    const double dx = N * sxx - sx * sx;
    const double dy = N * syy - sy * sy;
    if (std::fabs(dx) <= tol && std::fabs(dy) <= tol)
        return 1;

    double ra[2], rb[2];
    // Dividing by the larger spread lets vertical lines through: with x = 2 throughout, dx is 0
    // and the result is slope 0, icpt 2.
    if (std::fabs(dx) <= std::fabs(dy)) {
        // x = slope y + icpt
        const double slope = (N * sxy - sx * sy) / dy;
        const double icpt = (sx * syy - sy * sxy) / dy;
        ra[0] = slope * ymin + icpt;
        ra[1] = ymin;
        rb[0] = slope * ymax + icpt;
        rb[1] = ymax;
    } else {
        // y = slope x + icpt
        const double slope = (N * sxy - sx * sy) / dx;
        const double icpt = (sy * sxx - sx * sxy) / dx;
        // The line runs from the smallest to the largest coordinate, whatever the order of the
        // points.
        ra[0] = xmin;
        ra[1] = slope * xmin + icpt;
        rb[0] = xmax;
        rb[1] = slope * xmax + icpt;
    }
    if (flags & 0x2) {
        rb[0] -= ra[0];
        rb[1] -= ra[1];
    }
    a[0] = ra[0];
    a[1] = ra[1];
    b[0] = rb[0];
    b[1] = rb[1];
    return 0;
}
