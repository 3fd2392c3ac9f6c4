// zolqa_CurveEndPoint - the point at the start or the end of a curve's range.
#include "zolqa_private.h"

int zolqa_CurveEndPoint(db_ptr curve, int at_start, double point[3])
{
    point[0] = point[1] = point[2] = 0.0;
    double range[2] = {0.0, 0.0};
    if (gdx_GetCurveRange(0, curve, range) != 0)
        return 1;
    double derivs[1][3] = {{0.0, 0.0, 0.0}};
    if (gdx_EvalCurveDerivs(0, curve, at_start ? range[0] : range[1], 0, derivs) != 0)
        return 1;
    point[0] = derivs[0][0];
    point[1] = derivs[0][1];
    point[2] = derivs[0][2];
    return 0;
}
