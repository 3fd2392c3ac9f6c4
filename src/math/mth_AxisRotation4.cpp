// mth_AxisRotation4 - rotation about an axis through a given point.
#include <cmath>

#include "mth.h"

// Composes the rotation as F * Rz * inverse(F): the inverse takes a point into a frame at origin
// with z along the axis, Rz turns it there, and F brings it back.
int mth_AxisRotation4(int flags, const double origin[3], const double axis[3], double angle, double *m)
{
    double z[3], x[3], y[3];
    int status = mth_Normalize(3, axis, z);
    if (status != 0)
        return status;
    status = mth_FrameFromNormal(0, z, x, y);
    if (status != 0)
        return status;
    double F[16];
    status = mth_AxesMatrix(1, x, y, z, origin, F);
    if (status != 0)
        return status;
    double Rz[16];
    mth_Identity(4, 4, Rz);
    const double c = std::cos(angle), s = std::sin(angle);
    Rz[0] = c;
    Rz[5] = c;
    Rz[1] = -s;
    Rz[4] = s;
    double T[16];
    // F * Rz has to be formed first, because the next step overwrites F with its inverse.
    mth_MatMult(0, 4, 4, 4, F, Rz, T);
    status = mth_MatInverse(0, 4, F, F);
    if (status != 0)
        return status;
    double R[16];
    mth_MatMult(0, 4, 4, 4, T, F, R);
    const int count = (flags & 0x1) ? 16 : 12;
    for (int i = 0; i < count; ++i)
        m[i] = R[i];
    return 0;
}
