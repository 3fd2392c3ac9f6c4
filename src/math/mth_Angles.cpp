// mth_Angles - angle primitives: exact sine and cosine, 2D rotation, polar angles.
#include <cmath>

#include "mpm.h"
#include "mth.h"

// Works in radians and treats sines, cosines and vector components within MTH_ZERO_TOL of zero as
// zero. mth_Rotate2D takes its coefficients from mth_SinCos, whose snapped pairs turn (1, 0) by a
// quarter into exactly (0, 1). Both polar angle functions lift negative angles by a full turn.
void mth_SinCos(double angle, double *s, double *c)
{
    double sv = std::sin(angle);
    double cv = std::cos(angle);
    if (std::fabs(sv) < MTH_ZERO_TOL) {
        sv = 0.0;
        cv = cv >= 0.0 ? 1.0 : -1.0;
    } else if (std::fabs(cv) < MTH_ZERO_TOL) {
        cv = 0.0;
        sv = sv >= 0.0 ? 1.0 : -1.0;
    }
    *s = sv;
    *c = cv;
}

void mth_Rotate2D(double angle, const double v[2], double out[2])
{
    double s, c;
    mth_SinCos(angle, &s, &c);
    // Both components are read before out is written, so out may be v itself.
    const double x = v[0];
    const double y = v[1];
    out[0] = c * x - s * y;
    out[1] = s * x + c * y;
}

double mth_PolarAngle(double y, double x)
{
    if (y == 0.0 && x == 0.0)
        return 0.0;
    double a = std::atan2(y, x);
    while (a < 0.0)
        a += MTH_TWO_PI;
    return a;
}

int mth_VecPolarAngle(int /*flags*/, const double v[2], double *angle)
{
    const double x = v[0];
    const double y = v[1];
    if (std::fabs(x) >= MTH_ZERO_TOL) {
        // atan covers only the right half-plane: (-1, -1) gives pi/4 and needs half a turn more,
        // (1, -1) gives -pi/4 and needs a full one.
        double a = std::atan(y / x);
        if (x <= 0.0)
            a += MTH_PI;
        else if (y < 0.0)
            a += MTH_TWO_PI;
        *angle = a;
        return 0;
    }
    if (!(std::fabs(y) >= MTH_ZERO_TOL))
        return mpm_IssueMessage(0, MTH_ORIGIN_POINT, MPM_ERROR);
    *angle = y > 0.0 ? MTH_HALF_PI : MTH_THREE_HALF_PI;
    return 0;
}
