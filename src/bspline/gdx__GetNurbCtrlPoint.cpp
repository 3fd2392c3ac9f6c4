// gdx__GetNurbCtrlPoint - the Cartesian control point of a NURB curve.
#include "bsp_private.h"

void gdx__GetNurbCtrlPoint(const gdx_nurb_curve *rec, int i, double point[3])
{
    const double *h = rec->ctrl_pts + 4 * static_cast<std::size_t>(i);
    const double w = rec->rational ? h[3] : 1.0;
    point[0] = h[0] / w;
    point[1] = h[1] / w;
    point[2] = rec->xy_planar ? 0.0 : h[2] / w;
}
