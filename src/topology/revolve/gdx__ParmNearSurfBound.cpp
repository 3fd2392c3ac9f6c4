// gdx__ParmNearSurfBound - whether a parameter point lies on a seam side of a surface.
#include <cmath>

#include "gdx.h"
#include "topology_private.h"

int gdx__ParmNearSurfBound(int, db_ptr surface, int flag, const double point[3], int *near)
{
    *near = 0;
    gdx_SurfRange sr;
    if (int status = gdx_GetSurfaceRange(0, surface, sr))
        return status;
    const double tol = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    const double w = flag == 1 ? point[1] : point[0];
    const double lo = flag == 1 ? sr[2] : sr[0], hi = flag == 1 ? sr[3] : sr[1];
    *near = (std::fabs(w - lo) < tol || std::fabs(w - hi) < tol) ? 1 : 0;
    return 0;
}
