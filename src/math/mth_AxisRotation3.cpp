// mth_AxisRotation3 - rotation matrix about an axis through the origin.
#include <cmath>

#include "mth.h"

// Fills a row-major matrix with Rodrigues' formula for a turn of angle radians about the
// normalised axis. Sines and cosines near zero are snapped, so a quarter turn about z takes x to
// exactly y.
int mth_AxisRotation3(const double axis[3], double angle, double m[9])
{
    const double len = mth_Length(3, axis);
    // The negated test also rejects a NaN length, before m is touched.
    if (!(len > MTH_ZERO_TOL))
        return MTH_ZERO_VECTOR;
    const double ux = axis[0] / len, uy = axis[1] / len, uz = axis[2] / len;
    double c = std::cos(angle);
    double s = std::sin(angle);
    if (std::fabs(c) > MTH_ZERO_TOL && std::fabs(s) <= MTH_ZERO_TOL) {
        s = 0.0;
        c = c >= 0.0 ? 1.0 : -1.0;
    }
    if (std::fabs(c) <= MTH_ZERO_TOL) {
        c = 0.0;
        s = s >= 0.0 ? 1.0 : -1.0;
    }
    const double k = 1.0 - c;
    m[0] = ux * ux + c * (1.0 - ux * ux);
    m[1] = k * ux * uy - s * uz;
    m[2] = k * ux * uz + s * uy;
    m[3] = k * ux * uy + s * uz;
    m[4] = uy * uy + c * (1.0 - uy * uy);
    m[5] = k * uy * uz - s * ux;
    m[6] = k * ux * uz - s * uy;
    m[7] = k * uy * uz + s * ux;
    m[8] = uz * uz + c * (1.0 - uz * uz);
    return 0;
}
