// mth_ProjectPntLine - foot of a point on a 3D line, with the parameter snapped to the ends.
#include <cmath>

#include "mth.h"

// Projects x onto the line through p along q - p, or along q itself when flags has bit 0x2. A zero
// direction gives p as the foot and returns 1.
int mth_ProjectPntLine(int flags, const double p[3], const double q[3], const double x[3], double foot[3],
                       double *t)
{
    double dir[3];
    if (flags & 0x2) {
        dir[0] = q[0];
        dir[1] = q[1];
        dir[2] = q[2];
    } else {
        mth_Sub(3, q, p, dir);
    }
    const double dd = mth_Dot(3, dir, dir);
    if (dd == 0.0) {
        *t = 0.0;
        foot[0] = p[0];
        foot[1] = p[1];
        foot[2] = p[2];
        return 1;
    }
    double w[3];
    mth_Sub(3, x, p, w);
    const double s = mth_Dot(3, w, dir) / dd;
    double f[3];
    for (int i = 0; i < 3; ++i)
        f[i] = p[i] + s * dir[i];
    // Written only after all three coordinates are known, so foot may be the same array as p, q or
    // x. Snapping below alters t but not the foot.
    foot[0] = f[0];
    foot[1] = f[1];
    foot[2] = f[2];
    if (std::fabs(s) < MTH_ZERO_TOL)
        *t = 0.0;
    else if (flags == 0 && std::fabs(1.0 - s) < MTH_ZERO_TOL)
        *t = 1.0;
    else
        *t = s;
    return 0;
}
