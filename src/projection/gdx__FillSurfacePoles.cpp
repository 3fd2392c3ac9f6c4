// gdx__FillSurfacePoles - the collapsed sides of a stored surface written once into a pole record, queried with the point tolerance raised tenfold.
#include "gdx_private.h"
#include "gpj_private.h"

int gdx__FillSurfacePoles(db_ptr surface, gdx_PoleRecord *poles)
{
    if (poles->side[0] >= 0)
        return 0;
    for (int &s : poles->side)
        s = 0;
    int bits = 0;
    int status = 0;
    {
        gdx__ScaledPointTol raised(10.0);
        status = gdx_GetSurfacePoles(0, surface, &bits);
    }
    if (status)
        return status;
    poles->side[GDX_POLE_V_MIN] = (bits & GDX_POLE_V0) ? 1 : 0;
    poles->side[GDX_POLE_U_MAX] = (bits & GDX_POLE_U1) ? 1 : 0;
    poles->side[GDX_POLE_V_MAX] = (bits & GDX_POLE_V1) ? 1 : 0;
    poles->side[GDX_POLE_U_MIN] = (bits & GDX_POLE_U0) ? 1 : 0;
    return 0;
}
