// gdx__ParmAtPoleFromDir - a (u, v) point on a seam or pole of a NURB surface record moved to the end or parameter the curve's direction calls for.
#include "gdx_private.h"
#include "gpj.h"
#include "gpj_private.h"

int gdx__ParmAtPoleFromDir(int flags, int /*unused*/, const gdx_nurb_surf *rec, double *u, double *v,
                           const double tangent[3], double ref_u, double ref_v, gdx_PoleRecord *poles)
{
    if (poles->side[0] < 0) {
        // Zeroed first, so that a record that cannot be examined counts as pole-free
        // instead of leaving the unfilled marker in place.
        int sides[4] = {0, 0, 0, 0};
        {
            gdx__ScaledPointTol raised(10.0);
            gdx__NurbSurfPoleFlags(0, rec, sides);
        }
        for (int k = 0; k < 4; ++k)
            poles->side[k] = sides[k];
    }
    const gdx_SurfRange range = {rec->u_bounds[0], rec->u_bounds[1], rec->v_bounds[0], rec->v_bounds[1]};
    return gdx__ResolveSeamPoleCore(
        flags & ~GDX_PROJ_OPEN, range, rec->u_closed, rec->v_closed, poles, u, v, tangent, ref_u, ref_v,
        [&](int index, const double dir[3], double *parameter) {
            return gdx__ParmValueAtPoleNurbSurf(0, rec, index, dir, parameter);
        },
        [&](double pu, double pv, const double q[3], double *du, double *dv) {
            double out[2];
            const int status = gdx__ModelVecToParmDir(0, rec, pu, pv, q, out);
            *du = out[0];
            *dv = out[1];
            return status;
        });
}
