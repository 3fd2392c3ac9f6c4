// gdx__OffsetNurbCurvePoint - the point of a NURB curve record moved by a distance along
// the normal x unit tangent.
#include "gdx_approx_private.h"
#include "gdx_eval_private.h"
#include "mth.h"

int gdx__OffsetNurbCurvePoint(int flags, const gdx_nurb_curve *rec, const double normal[3], double distance,
                              double t, double point[3])
{
    double c[2][3];
    if (int status = gdx__EvalNurbCurve(flags, rec, t, 1, c))
        return status;
    double tangent[3], dir[3];
    // A tangent too short to have a direction leaves the point on the curve.
    mth_Normalize(3, c[1], tangent);
    mth_Cross(normal, tangent, dir);
    for (int k = 0; k < 3; ++k)
        point[k] = c[0][k] + distance * dir[k];
    return 0;
}
