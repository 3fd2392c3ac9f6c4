// gdx__IsNurbCurvePoint - whether a NURB curve collapses to a single point.
#include "bsp.h"
#include "gdx_private.h"
#include "gpj_private.h"

// Every control point is measured against the first one, not against its predecessor: a
// chain of short steps can add up to a curve of any length, which must not collapse.
int gdx__IsNurbCurvePoint(const gdx_nurb_curve *curve)
{
    if (curve == nullptr || curve->num_of_ctrl_pts < 1 || curve->ctrl_pts == nullptr)
        return 0;
    const int dim = curve->xy_planar ? 2 : 3;
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    double first[3];
    gdx__GetNurbCtrlPoint(curve, 0, first);
    for (int i = 1; i < curve->num_of_ctrl_pts; ++i) {
        double p[3];
        gdx__GetNurbCtrlPoint(curve, i, p);
        double d2 = 0.0;
        for (int c = 0; c < dim; ++c)
            d2 += (p[c] - first[c]) * (p[c] - first[c]);
        if (d2 > tol * tol)
            return 0;
    }
    return 1;
}
