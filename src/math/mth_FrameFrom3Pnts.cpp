// mth_FrameFrom3Pnts - frame of three points: x along p1 - p0, z normal to their plane.
#include "mth.h"

int mth_FrameFrom3Pnts(const double p0[3], const double p1[3], const double p2[3], double m[9])
{
    double x[3], w[3], z[3], y[3];
    mth_Sub(3, p1, p0, x);
    mth_Sub(3, p1, p2, w);
    int status = 0;
    // A vector too short to normalise is kept as it is; the status tells the caller.
    if (mth_Normalize(3, x, x) != 0)
        status = MTH_ZERO_VECTOR;
    mth_Cross(x, w, z);
    if (mth_Normalize(3, z, z) != 0)
        status = MTH_ZERO_VECTOR;
    mth_Cross(z, x, y);
    if (mth_Normalize(3, y, y) != 0)
        status = MTH_ZERO_VECTOR;
    for (int r = 0; r < 3; ++r) {
        m[3 * r] = x[r];
        m[3 * r + 1] = y[r];
        m[3 * r + 2] = z[r];
    }
    return status;
}
