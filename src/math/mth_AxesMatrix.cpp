// mth_AxesMatrix - frame matrix from three axes and an origin.
#include "mth.h"

// Builds a row-major matrix with the normalised axes and the origin as columns, so it takes frame
// coordinates to global ones. Axes are not checked for being perpendicular, and m stays untouched
// on failure.
int mth_AxesMatrix(int flags, const double x[3], const double y[3], const double z[3], const double origin[3],
                   double *m)
{
    double ax[3][3];
    const double *in[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
        const int status = mth_Normalize(3, in[a], ax[a]);
        if (status != 0)
            return status;
    }
    double f[16];
    for (int r = 0; r < 3; ++r) {
        f[4 * r] = ax[0][r];
        f[4 * r + 1] = ax[1][r];
        f[4 * r + 2] = ax[2][r];
        f[4 * r + 3] = origin[r];
    }
    f[12] = f[13] = f[14] = 0.0;
    f[15] = 1.0;
    // Without bit 0x1 the constant last row is dropped.
    const int count = (flags & 0x1) ? 16 : 12;
    for (int i = 0; i < count; ++i)
        m[i] = f[i];
    return 0;
}
