// mth_IsCollinear - does the path p0, p1, p2 go straight on through p1?
#include <cmath>

#include "mth.h"

// Compares the directions of the two segments by their cosine, so a path that doubles back (1 -
// dot = 2) is not straight unless tol allows it.
int mth_IsCollinear(int n, double tol, const double *p0, const double *p1, const double *p2)
{
    if (n <= 0)
        return 1;
    double la2 = 0.0, lb2 = 0.0;
    for (int i = 0; i < n; ++i) {
        const double a = p0[i] - p1[i];
        const double b = p1[i] - p2[i];
        la2 += a * a;
        lb2 += b * b;
    }
    // Coincident neighbours have no direction and count as collinear.
    if (la2 < MTH_ZERO_TOL || lb2 < MTH_ZERO_TOL)
        return 1;
    const double la = std::sqrt(la2);
    const double lb = std::sqrt(lb2);
    double dot = 0.0;
    for (int i = 0; i < n; ++i)
        dot += ((p0[i] - p1[i]) / la) * ((p1[i] - p2[i]) / lb);
    return 1.0 - dot <= tol ? 1 : 0;
}
