// gdx__CurvatureFromDerivs - the curvature of a curve from its first two derivatives.
#include <cfloat>
#include <cmath>

#include "gdx.h"
#include "gdx_private.h"
#include "mth.h"

int gdx__CurvatureFromDerivs(int /*flags*/, const double (*derivs)[3], double *curvature)
{
    const double zero = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    const double length = mth_Length(3, derivs[1]);
    if (length <= zero) {
        *curvature = DBL_MAX;
        return 0;
    }
    double cross[3];
    mth_Cross(derivs[1], derivs[2], cross);
    *curvature = mth_Length(3, cross) / (length * length * length);
    return 0;
}
