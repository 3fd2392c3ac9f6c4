// mth_Solve2x2 - a 2 x 2 linear system by elimination.
#include <cmath>

#include "mth.h"

// Solves a row-major system with a00 as pivot, or by direct substitution when a00 is within tol of
// zero; x is written only on success.
int mth_Solve2x2(const double a[4], const double b[2], double tol, double x[2])
{
    const double a00 = a[0], a01 = a[1], a10 = a[2], a11 = a[3];
    if (std::fabs(a00) > tol) {
        const double m = a10 / a00;
        const double r = a11 - m * a01;
        // The negated test also treats a NaN remainder as singular.
        if (!(std::fabs(r) > tol))
            return MTH_SINGULAREQS;
        const double x1 = (b[1] - m * b[0]) / r;
        x[0] = (b[0] - x1 * a01) / a00;
        x[1] = x1;
        return 0;
    }
    if (!(std::fabs(a01) > tol) || !(std::fabs(a10) > tol))
        return MTH_SINGULAREQS;
    const double x1 = b[0] / a01;
    x[0] = (b[1] - x1 * a11) / a10;
    x[1] = x1;
    return 0;
}
