// mth_PointsOnLine - do all points lie near the line through the two farthest apart?
#include <cmath>

#include "mth.h"

// Compares every pair to find the two points farthest apart, then measures each remaining point
// against the line through them. It returns 1 and sets i and j only if that pair is more than tol
// apart and no other point is farther than maxDist from the line. Otherwise it returns 0 and
// leaves i and j untouched.
int mth_PointsOnLine(const double *pts, int n, int dim, double tol, double maxDist, int *i, int *j)
{
    if (n < 2 || dim <= 0)
        return 0;
    auto point = [&](int k) { return pts + static_cast<std::ptrdiff_t>(k) * dim; };
    int bi = 0, bj = 1;
    // Below any squared distance, so the first pair is accepted even when its points coincide; on
    // ties the earliest pair stays.
    double best = -1.0;
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b) {
            const double d2 = mth_DistanceSq(dim, point(a), point(b));
            if (d2 > best) {
                best = d2;
                bi = a;
                bj = b;
            }
        }
    // Negated so that a NaN distance also fails.
    if (!(mth_Distance(dim, point(bi), point(bj)) > tol))
        return 0;
    for (int k = 0; k < n; ++k) {
        if (k == bi || k == bj)
            continue;
        double dist;
        if (dim == 2 || dim == 3) {
            double foot[3], t;
            if (dim == 2)
                mth_ProjectPntLine2D(0, point(bi), point(bj), point(k), foot, &t);
            else
                mth_ProjectPntLine(0, point(bi), point(bj), point(k), foot, &t);
            dist = mth_Distance(dim, foot, point(k));
        } else {
            // Other dimensions: the same foot, measured in all dim coordinates.
            dist = 0.0;
            double s = 0.0, dd = 0.0;
            for (int c = 0; c < dim; ++c) {
                const double dc = point(bj)[c] - point(bi)[c];
                s += (point(k)[c] - point(bi)[c]) * dc;
                dd += dc * dc;
            }
            s /= dd;
            for (int c = 0; c < dim; ++c) {
                const double e = point(bi)[c] + s * (point(bj)[c] - point(bi)[c]) - point(k)[c];
                dist += e * e;
            }
            dist = std::sqrt(dist);
        }
        // One point too far off, or a NaN distance, settles the answer.
        if (!(dist <= maxDist))
            return 0;
    }
    *i = bi;
    *j = bj;
    return 1;
}
