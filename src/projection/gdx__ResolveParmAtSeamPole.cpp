// gdx__ResolveParmAtSeamPole - a (u, v) point on a seam or pole of a stored surface moved to the end or parameter the curve's direction calls for.
#include "gdx_private.h"
#include "gpj.h"
#include "gpj_private.h"

int gdx__ResolveParmAtSeamPole(int flags, db_ptr surface, double *u, double *v, const double tangent[3], double ref_u,
                               double ref_v, gdx_PoleRecord *poles)
{
    if (int status = gdx__FillSurfacePoles(surface, poles))
        return status;
    gdx_SurfRange range;
    if (int status = gdx_GetSurfaceRange(0, surface, range))
        return status;
    int u_closed = 0, v_closed = 0;
    if (!(flags & GDX_PROJ_OPEN))
        if (int status = gdx_IsSurfaceClosed(0, surface, &u_closed, &v_closed))
            return status;
    static constexpr int kSideBit[4] = {GDX_POLE_V0, GDX_POLE_U1, GDX_POLE_V1, GDX_POLE_U0};
    return gdx__ResolveSeamPoleCore(
        flags, range, u_closed, v_closed, poles, u, v, tangent, ref_u, ref_v,
        [&](int index, const double dir[3], double *parameter) {
            return gdx__ParmValueAtPole((flags & GDX_PROJ_OPEN) | kSideBit[index], surface, dir, parameter);
        },
        [&](double pu, double pv, const double q[3], double *du, double *dv) {
            return gdx__ModelVecToParmDirGen(0, surface, pu, pv, q, du, dv);
        });
}
