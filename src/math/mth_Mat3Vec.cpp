// mth_Mat3Vec - 3x3 matrix (or its transpose) times a vector.
#include "mth.h"

int mth_Mat3Vec(int flags, const double m[9], const double v[3], double out[3])
{
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = (flags & 0x8) ? m[i] * v[0] + m[3 + i] * v[1] + m[6 + i] * v[2]
                             : m[3 * i] * v[0] + m[3 * i + 1] * v[1] + m[3 * i + 2] * v[2];
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
    return 0;
}
