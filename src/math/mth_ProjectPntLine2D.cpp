// mth_ProjectPntLine2D - foot of a point on a 2D line.
#include "mth.h"

// Projects x onto the line through p along q - p, or along q itself when flags has bit 0x2. The
// parameter is neither clamped nor snapped, and a zero direction gives p with parameter 0.
int mth_ProjectPntLine2D(int flags, const double p[2], const double q[2], const double x[2], double foot[2],
                         double *t)
{
    double dir[2];
    if (flags & 0x2) {
        dir[0] = q[0];
        dir[1] = q[1];
    } else {
        mth_Sub(2, q, p, dir);
    }
    const double dd = mth_Dot(2, dir, dir);
    if (dd == 0.0) {
        *t = 0.0;
        foot[0] = p[0];
        foot[1] = p[1];
        return 0;
    }
    double w[2];
    mth_Sub(2, x, p, w);
    const double s = mth_Dot(2, w, dir) / dd;
    const double f0 = p[0] + s * dir[0];
    const double f1 = p[1] + s * dir[1];
    // Stored last, so foot may share storage with an input point.
    foot[0] = f0;
    foot[1] = f1;
    *t = s;
    return 0;
}
