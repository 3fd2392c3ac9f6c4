// gcv__SetPolylinePlane - the plane flags of a polyline piece from a plane fit.
#include "gcv_private.h"

void gcv__SetPolylinePlane(gdx_polyline *rec)
{
    double normal[3] = {0.0, 0.0, 0.0};
    double d = 0.0;
    const int fit = mth_FitPlane(0, &rec->points[0][0], rec->num_of_pnts, gdx__Tol(&gdx_TolRecord::ZERO_TOL), normal, &d);
    rec->xy_planar = (fit == 2 || fit == -2) ? 1 : 0;
    rec->planar = fit > 0 ? 1 : 0;
    const bool has_normal = fit > 0 || fit == -2;
    for (int k = 0; k < 3; ++k)
        rec->plane_normal[k] = has_normal ? normal[k] : 0.0;
}
