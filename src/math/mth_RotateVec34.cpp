// mth_RotateVec34 - apply a placement matrix's rotation to a direction.
#include "mth.h"

int mth_RotateVec34(int /*flags*/, const double v[3], const mth_Matrix34 *m, double out[3])
{
    const double *r = m->m;
    double q[3];
    for (int i = 0; i < 3; ++i)
        q[i] = r[4 * i] * v[0] + r[4 * i + 1] * v[1] + r[4 * i + 2] * v[2];
    out[0] = q[0];
    out[1] = q[1];
    out[2] = q[2];
    return 0;
}
