// gdx__NurbCircleCtrlPts - the nine homogeneous control points of a full circle in four
// rational quadratic quarter arcs.
#include <cmath>

#include "gcv_private.h"

int gdx__NurbCircleCtrlPts(const double centre[3], const double normal[3], const double ref[3], double radius,
                           double out[9][4])
{
    const double w = std::sqrt(2.0) * 0.5;
    double X[3], Y[3];
    mth_Scale(3, ref, radius, X);
    mth_Cross(normal, ref, Y);
    mth_Normalize(3, Y, Y); // a zero normal leaves Y zero
    mth_Scale(3, Y, radius, Y);
    // Multiples of X and Y of the points, counter-clockwise from X.
    static constexpr double kX[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1};
    static constexpr double kY[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    for (int k = 0; k < 9; ++k) {
        const double weight = (k % 2 == 1) ? w : 1.0;
        for (int c = 0; c < 3; ++c)
            out[k][c] = weight * (centre[c] + kX[k] * X[c] + kY[k] * Y[c]);
        out[k][3] = weight;
    }
    return 0;
}
