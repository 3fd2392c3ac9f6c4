// mth_PolygonArea - signed area of a closed polygon.
#include <cstddef>

#include "mth.h"

double mth_PolygonArea(int n, int stride, const double *pts)
{
    if (n < 2 || stride < 2)
        return 0.0;
    auto pt = [&](int i) { return pts + static_cast<std::ptrdiff_t>(i) * stride; };
    // Two closed trapezoid sums, each twice the signed area, over the closing edge
    // (last -> first) and the edges i -> i + 1.
    double s1 = 0.0, s2 = 0.0;
    const double *p = pt(n - 1);
    for (int i = 0; i < n; ++i) {
        const double *q = pt(i);
        s1 -= (q[0] - p[0]) * (p[1] + q[1]);
        s2 += (p[0] + q[0]) * (q[1] - p[1]);
        p = q;
    }
    return (s1 + s2) / 4.0;
}
