// gdx__RefineParmFitKnotsGen - knot refinement of a parameter curve fitted on a stored surface of any type.
#include "gdx_private.h"
#include "gpj_private.h"

int gdx__RefineParmFitKnotsGen(int /*flags*/, const gdx_nurb_curve *curve, db_ptr surface, const double *uv, int n,
                               const double *s, double tol, const double *xyz, int **span_states, double **new_knots,
                               int *added)
{
    *new_knots = nullptr;
    *added = 0;
    gdx_SurfRange range;
    if (const int status = gdx_GetSurfaceRange(0, surface, range))
        return status;
    return gdx__RefineParmFitKnotsCore(
        curve, range, [surface](double u, double v, double point[3]) { return gdx_EvalSurfPoint(0, surface, u, v, point); },
        uv, n, s, tol, xyz, span_states, new_knots, added);
}
