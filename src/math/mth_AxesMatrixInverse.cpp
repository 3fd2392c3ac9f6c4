// mth_AxesMatrixInverse - matrix from global to frame coordinates.
#include "mth.h"

// Inverts the frame matrix of mth_AxesMatrix in place, which works because mth_MatInverse
// eliminates on its own copy.
int mth_AxesMatrixInverse(int flags, const double x[3], const double y[3], const double z[3],
                          const double origin[3], double *m)
{
    double f[16];
    // The inversion needs all 16 elements, whatever the caller's flags.
    int status = mth_AxesMatrix(1, x, y, z, origin, f);
    if (status != 0)
        return status;
    status = mth_MatInverse(0, 4, f, f);
    if (status != 0)
        return status;
    const int count = (flags & 0x1) ? 16 : 12;
    for (int i = 0; i < count; ++i)
        m[i] = f[i];
    return 0;
}
