// gdx__RefineParmFitKnots - knot refinement of a parameter curve fitted on a NURB surface.
#include "gdx_private.h"
#include "gpj_private.h"

// Supplies the shared core with the two things that depend on the surface type: its bounds and a
// way to evaluate a point.
int gdx__RefineParmFitKnots(int /*flags*/, const gdx_nurb_curve *curve, const gdx_nurb_surf *surface, const double *uv,
                            int n, const double *s, double tol, const double *xyz, int **span_states,
                            double **new_knots, int *added)
{
    // The core reads the bounds in this order: u low, u high, v low, v high.
    const gdx_SurfRange range = {surface->u_bounds[0], surface->u_bounds[1], surface->v_bounds[0],
                                 surface->v_bounds[1]};
    return gdx__RefineParmFitKnotsCore(
        curve, range, [surface](double u, double v, double point[3]) { return gdx__NurbSurfPoint(0, surface, u, v, point); },
        uv, n, s, tol, xyz, span_states, new_knots, added);
}
