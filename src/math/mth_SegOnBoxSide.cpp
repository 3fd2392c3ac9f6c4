// mth_SegOnBoxSide - the side of a parameter box on which an axis-parallel segment lies.
#include <cmath>

#include "mth.h"

// Finds which coordinate of the segment is constant within tol and compares it with the box
// limits: side is 1 at umin, 2 at vmax, 3 at umax, 4 at vmin, otherwise 0. A slanted segment keeps
// the defaults 0, 0 and 1.
int mth_SegOnBoxSide(int /*flags*/, const double seg[6], const double box[4], double tol, int *side, int *dir,
                     int *partial)
{
    const double x0 = seg[0], y0 = seg[1], x1 = seg[3], y1 = seg[4];
    const double umin = box[0], umax = box[1], vmin = box[2], vmax = box[3];
    *side = 0;
    *dir = 0;
    *partial = 1;
    if (std::fabs(x0 - x1) < tol) {
        // Runs in v.
        *side = std::fabs(x0 - umin) < tol ? 1 : (std::fabs(x0 - umax) < tol ? 3 : 0);
        *dir = y0 < y1 ? 1 : 2;
        // Ordering the ends makes partial independent of direction: over v from 0 to 1, a segment
        // from 1 to 0 gets dir 2 and partial 0.
        const double lo = *dir == 1 ? y0 : y1, hi = *dir == 1 ? y1 : y0;
        *partial = std::fabs(lo - vmin) < tol && std::fabs(hi - vmax) < tol ? 0 : 1;
        return 0;
    }
    if (!(std::fabs(y0 - y1) < tol))
        return 0;
    // Runs in u.
    *side = std::fabs(y0 - vmin) < tol ? 4 : (std::fabs(y0 - vmax) < tol ? 2 : 0);
    *dir = x1 > x0 ? 1 : 2;
    const double lo = *dir == 1 ? x0 : x1, hi = *dir == 1 ? x1 : x0;
    *partial = std::fabs(lo - umin) < tol && std::fabs(hi - umax) < tol ? 0 : 1;
    return 0;
}
