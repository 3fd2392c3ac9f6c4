// mth_IsCoplanar - does s lie in the plane of p, q, r?
#include <cmath>

#include "mth.h"

int mth_IsCoplanar(const double p[3], const double q[3], const double r[3], const double s[3], double tol)
{
    double a[3], b[3], nrm[3], w[3];
    mth_Sub(3, p, q, a);
    mth_Sub(3, r, q, b);
    mth_Cross(a, b, nrm);
    const double len = mth_Length(3, nrm);
    if (!(len > tol))
        return -1;
    for (int i = 0; i < 3; ++i)
        nrm[i] /= len;
    mth_Sub(3, s, q, w);
    return std::fabs(mth_Dot(3, w, nrm)) <= tol ? 1 : 0;
}
