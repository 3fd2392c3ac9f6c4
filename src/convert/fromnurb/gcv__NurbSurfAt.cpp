// gcv__NurbSurfAt - the point of a NURB surface record at its own parameters, clamped
// into its knot domains.
#include "gcv_private.h"

int gcv__NurbSurfAt(const gdx_nurb_surf *rec, double u, double v, double p[3])
{
    const double u0 = rec->u_knots[0], u1 = rec->u_knots[rec->num_of_u_knots - 1];
    const double v0 = rec->v_knots[0], v1 = rec->v_knots[rec->num_of_v_knots - 1];
    return gdx__NurbSurfPoint(0, rec, std::clamp(u, u0, u1), std::clamp(v, v0, v1), p);
}
