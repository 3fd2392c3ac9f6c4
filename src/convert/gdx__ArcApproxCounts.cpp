// gdx__ArcApproxCounts - sample and control point counts of a polynomial approximation of
// a unit circular arc, interpolated in the tables of tolerance and sweep marks.
#include <cmath>

#include "gcv_arc_approx_tables.h"
#include "gcv_private.h"

int gdx__ArcApproxCounts(int, int degree, double sweep, double tol, int *samples, int *ctrl_pts)
{
    if (!(sweep > 0.0 && sweep <= 6.283185307179586) || degree < 2 || degree > 4)
        return GDX_BADDATA;
    // Tolerance row d and the fraction f of the way to the next row.
    int d = 0;
    double f = 0.0;
    if (tol >= 0.01) {
        d = 0, f = 0.0;
    } else if (tol >= 0.001) {
        d = 0, f = (0.01 - tol) * 111.11111111111111;
    } else if (tol >= 1e-4) {
        d = 1, f = (0.001 - tol) * 1111.111111111111;
    } else if (tol >= 1e-5) {
        d = 2, f = (1e-4 - tol) * 11111.111111111111;
    } else if (tol >= 1e-6) {
        d = 3, f = (1e-5 - tol) * 111111.11111111111;
    } else if (tol >= 1e-7) {
        d = 4, f = (1e-6 - tol) * 1111111.1111111112;
    } else if (tol > 1e-8) {
        d = 5, f = (1e-7 - tol) * 11111111.111111112;
    } else {
        d = 5, f = 1.0;
    }
    // Sweep column c and the fraction e of the way to the next column.
    const double g = sweep * 57.29577951308232;
    int c = 0;
    double e = 0.0;
    if (g <= 30.0) {
        c = 0, e = 0.0;
    } else if (g <= 90.0) {
        c = 0, e = (g - 30.0) * 0.016666666666666666;
    } else if (g <= 180.0) {
        c = 1, e = (g - 90.0) * 0.011111111111111112;
    } else if (g <= 270.0) {
        c = 2, e = (g - 180.0) * 0.011111111111111112;
    } else {
        c = 3, e = (g - 270.0) * 0.011111111111111112;
    }
    const auto &T = gcv__ArcApproxTables[degree - 2];
    auto lerp = [&](int gcv__ArcApproxCell::*field) {
        const double hi = e * (T[d + 1][c + 1].*field) + (1.0 - e) * (T[d + 1][c].*field);
        const double lo = e * (T[d][c + 1].*field) + (1.0 - e) * (T[d][c].*field);
        return static_cast<int>(std::trunc(f * hi + (1.0 - f) * lo));
    };
    int k = lerp(&gcv__ArcApproxCell::ctrl_pts);
    int n = lerp(&gcv__ArcApproxCell::samples);
    if (k <= degree)
        k = degree + 1;
    if (n < k + 5)
        n = k + 5;
    *samples = n;
    *ctrl_pts = k;
    return 0;
}
