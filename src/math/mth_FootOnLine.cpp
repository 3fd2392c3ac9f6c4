// mth_FootOnLine - foot of a point on a line given by a point and a unit direction.
#include "mth.h"

void mth_FootOnLine(const double p[3], const double u[3], const double x[3], double *dist, double foot[3])
{
    double w[3];
    mth_Sub(3, x, p, w);
    const double s = mth_Dot(3, w, u);
    double f[3];
    for (int i = 0; i < 3; ++i)
        f[i] = p[i] + s * u[i];
    *dist = mth_Distance(3, f, x);
    foot[0] = f[0];
    foot[1] = f[1];
    foot[2] = f[2];
}
