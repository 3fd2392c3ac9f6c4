// mth_TransformPnt34 - apply a placement matrix to a point.
#include "mth.h"

int mth_TransformPnt34(int /*flags*/, const double p[3], const mth_Matrix34 *m, double out[3])
{
    const double *r = m->m;
    double q[3];
    for (int i = 0; i < 3; ++i)
        q[i] = r[4 * i] * p[0] + r[4 * i + 1] * p[1] + r[4 * i + 2] * p[2] + r[4 * i + 3];
    out[0] = q[0];
    out[1] = q[1];
    out[2] = q[2];
    return 0;
}
