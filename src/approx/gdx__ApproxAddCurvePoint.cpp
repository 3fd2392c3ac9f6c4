// gdx__ApproxAddCurvePoint - appends a curve point with its parameter to the current
// workspace.
#include "gdx_approx_private.h"

int gdx__ApproxAddCurvePoint(const double point[3], double tol, double t, double t0, double t1)
{
    if (const int status = gdx__ApproxAppendPoint(point, tol))
        return status;
    return gdx__ApproxStoreCurveParm(t, t0, t1);
}
