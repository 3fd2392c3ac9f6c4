// mth_LineLineClosest - closest points of two 3D lines.
#include <cmath>

#include "mth.h"

// Finds the parameters at which the connecting segment is perpendicular to both directions, from
// two dot-product equations.
int mth_LineLineClosest(int flags, double tol, const double p0[3], const double d0[3], const double p1[3],
                        const double d1[3], double *t0, double *t1, double pt[3])
{
    const double a = mth_Dot(3, d0, d0);
    const double b = mth_Dot(3, d1, d1);
    const double c = mth_Dot(3, d0, d1);
    // The last term is the squared sine of the angle between the lines, so tol limits squares
    // here.
    if (a <= tol || b <= tol || !(std::fabs(1.0 - c * c / (a * b)) > tol))
        return MTH_PARALLELLINES;
    double w[3];
    mth_Sub(3, p1, p0, w);
    const double s0 = mth_Dot(3, d0, w);
    const double s1 = -mth_Dot(3, d1, w);
    const double u1 = (s1 + (c / a) * s0) / (b - c * c / a);
    const double u0 = (s0 + c * u1) / a;
    // The point is complete before any output is written, so outputs may overlay the inputs.
    double q[3];
    if (flags & 0x2) {
        for (int i = 0; i < 3; ++i) {
            const double on1 = p1[i] + u1 * d1[i];
            q[i] = (flags & 0x4) ? on1 : 0.5 * ((p0[i] + u0 * d0[i]) + on1);
        }
    }
    if (flags & 0x1) {
        *t0 = u0;
        *t1 = u1;
    }
    if (flags & 0x2) {
        pt[0] = q[0];
        pt[1] = q[1];
        pt[2] = q[2];
    }
    return 0;
}
