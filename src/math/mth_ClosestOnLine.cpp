// mth_ClosestOnLine - foot of a point on a line of any dimension, and its distance.
#include <cmath>

#include "mth.h"

double mth_ClosestOnLine(int mode, int n, const double *x, const double *p, const double *v, double *foot,
                         double *t)
{
    *t = 0.0;
    // Direction component i: v itself in mode 2, else v - p.
    auto dir = [&](int i) { return mode == 2 ? v[i] : v[i] - p[i]; };
    double len2 = 0.0;
    for (int i = 0; i < n; ++i)
        len2 += dir(i) * dir(i);
    const double len = std::sqrt(len2);
    if (len < MTH_ZERO_TOL) {
        const double dist = mth_Distance(n, x, p);
        for (int i = 0; i < n; ++i)
            foot[i] = p[i];
        return dist;
    }
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += (dir(i) / len) * (x[i] - p[i]);
    // Each foot component depends only on the same component of the inputs, so the
    // foot may share an array with any of them.
    double dist2 = 0.0;
    for (int i = 0; i < n; ++i) {
        const double f = p[i] + s * (dir(i) / len);
        const double e = f - x[i];
        dist2 += e * e;
        foot[i] = f;
    }
    *t = s / len;
    return std::sqrt(dist2);
}
