// gdx__QuarterCount - the number of quarter turns an angle span takes, 1 to 4.
#include "gdx_props_private.h"

int gdx__QuarterCount(double span)
{
    const double tol = gdx__Tol(&gdx_TolRecord::ANGLE_TOL);
    if (span < MTH_HALF_PI + tol)
        return 1;
    if (span < MTH_PI + tol)
        return 2;
    if (span < MTH_THREE_HALF_PI + tol)
        return 3;
    return 4;
}
