// gdx__InvertPointNurbSurf - Newton inversion of a point on an in-memory NURB surface.
#include "gpj.h"

// Hands the bounds and closure flags of the surface record to the shared Newton projection, which
// does the iteration and writes the results.
gdx_NewtonStatus gdx__InvertPointNurbSurf(int /*flags*/, const gdx_nurb_surf *surface, const double P[3], double u,
                                          double v, int limit, double point_tol, double cos_tol, double *out_u,
                                          double *out_v, double out_point[3])
{
    // The limit is tested before the pointer, so a limit of 0 with a null surface reports the
    // limit status. Neither early return writes the outputs.
    if (limit < 1)
        return GDX_NEWTON_LIMIT;
    if (surface == nullptr)
        return GDX_NEWTON_SINGULAR;
    const gdx_SurfRange range = {surface->u_bounds[0], surface->u_bounds[1], surface->v_bounds[0],
                                 surface->v_bounds[1]};
    return gdx__ProjectPointNewton(0, surface, surface->u_closed != 0, surface->v_closed != 0, &range, P, u, v, limit,
                                   point_tol, cos_tol, out_u, out_v, out_point);
}
