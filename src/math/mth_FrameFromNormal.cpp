// mth_FrameFromNormal - complete a normal to a right-handed frame.
#include <cmath>

#include "mth.h"

// Solves for a unit x perpendicular to n with one component zero, then takes y as the normalised n
// cross x. The normal itself need not have unit length.
int mth_FrameFromNormal(int /*flags*/, const double n[3], double x[3], double y[3])
{
    if (!(mth_Length(3, n) > MTH_ZERO_TOL))
        return MTH_ZERO_VECTOR;
    const double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    int L, M, Z;
    // L is the largest component, which keeps ratio within -1 to 1. For n = (0, 0, 2) the frame
    // gets x = (0, 1, 0) and y = (-1, 0, 0).
    if (az > (ax >= ay ? ax : ay)) {
        L = 2;
        M = 1;
        Z = 0;
    } else if (ax >= ay) {
        L = 0;
        M = 1;
        Z = 2;
    } else {
        L = 1;
        M = 0;
        Z = 2;
    }
    const double ratio = n[M] / n[L];
    double fx[3];
    fx[Z] = 0.0;
    fx[M] = 1.0 / std::sqrt(ratio * ratio + 1.0);
    fx[L] = -fx[M] * n[M] / n[L];
    double fy[3];
    mth_Cross(n, fx, fy);
    const int status = mth_Normalize(3, fy, fy);
    x[0] = fx[0];
    x[1] = fx[1];
    x[2] = fx[2];
    y[0] = fy[0];
    y[1] = fy[1];
    y[2] = fy[2];
    return status;
}
