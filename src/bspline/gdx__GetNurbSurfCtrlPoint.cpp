// gdx__GetNurbSurfCtrlPoint - the Cartesian net point of a NURB surface.
#include "bsp_private.h"

void gdx__GetNurbSurfCtrlPoint(const gdx_nurb_surf *rec, int column, int row, double point[3])
{
    const double *h = rec->ctrl_pts[row] + 4 * static_cast<std::size_t>(column);
    const double w = rec->rational ? h[3] : 1.0;
    point[0] = h[0] / w;
    point[1] = h[1] / w;
    point[2] = h[2] / w;
}
