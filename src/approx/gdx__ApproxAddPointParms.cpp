// gdx__ApproxAddPointParms - appends a surface point with its parameters to the current
// workspace.
#include "gdx_approx_private.h"

int gdx__ApproxAddPointParms(const double point[3], double tolerance, double u, double v, double u_start,
                             double v_start, double u_end, double v_end)
{
    if (const int status = gdx__ApproxAppendPoint(point, tolerance))
        return status;
    return gdx__ApproxStoreSurfParm(u, v, u_start, v_start, u_end, v_end);
}
