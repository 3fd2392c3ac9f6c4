// gdx__OffsetConicFormPoint - the point of a curve in a conic form moved by a distance
// along the unit vector of normal x tangent.
#include <cmath>

#include "gdx_approx_private.h"
#include "gdx_eval_private.h"
#include "mth.h"

int gdx__OffsetConicFormPoint(const double *coeffs, int degree, int form, const double normal[3], double distance,
                              double t, double point[3])
{
    double p[3] = {0.0, 0.0, 0.0}, tangent[3] = {0.0, 0.0, 0.0};
    gdx__EvalConicFormTan(coeffs, degree, t, p, tangent, form);
    static constexpr double z_axis[3] = {0.0, 0.0, 1.0}, x_axis[3] = {1.0, 0.0, 0.0};
    const double *n = normal;
    // A normal along the tangent gives no side: an axis across it stands in.
    if (1.0 - std::fabs(mth_Dot(3, n, tangent)) <= GDX_NORM_LOW)
        n = 1.0 - std::fabs(tangent[2]) <= GDX_NORM_LOW ? x_axis : z_axis;
    double dir[3];
    mth_Cross(n, tangent, dir);
    // No direction where the tangent vanishes: the point stays on the curve.
    mth_Normalize(3, dir, dir);
    for (int k = 0; k < 3; ++k)
        point[k] = p[k] + distance * dir[k];
    return 0;
}
