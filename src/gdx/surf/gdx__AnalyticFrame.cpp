// gdx__AnalyticFrame - the second in-plane direction of an analytic surface.
#include "gdx_swept_private.h"
#include "mth.h"

void gdx__AnalyticFrame(const double axis[3], const double ref[3], double y[3])
{
    double c[3];
    mth_Cross(axis, ref, c);
    if (mth_Normalize(3, c, y) != 0)
        y[0] = y[1] = y[2] = 0.0;
}
