// gdx__FacetParmStepsForTol - the parameter steps of the facetting that move a surface point by the point tolerance.
#include "gdx_facet_private.h"
#include "gdx_private.h"
#include "mth.h"

namespace {

// The step along one direction (0 u, 1 v) from start, at the middle of the other one.
double step_along(db_ptr surface, int dir, const double start[2], const double end[2])
{
    const double pspt = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    const double mspt = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
    const int other = 1 - dir;
    const double r = end[dir] - start[dir];
    double step = r < 1.0 ? pspt * r : pspt / r;
    const double mid = 0.5 * (start[other] + end[other]);
    auto point_at = [&](double t, double p[3]) {
        double uv[2];
        uv[dir] = t;
        uv[other] = mid;
        p[0] = p[1] = p[2] = 0.0;
        gdx__FacetSurfPointWrapped(surface, uv[0], uv[1], p);
    };
    double ref[3], trial[3];
    point_at(start[dir], ref);
    double t = 0.0;
    do {
        step /= 2.0;
        t = gdx__FacetWrapParm(start[dir] + step);
        point_at(t, trial);
    } while (step > pspt && mth_Distance(3, trial, ref) >= mspt);
    do {
        step *= 2.0;
        t = gdx__FacetWrapParm(start[dir] + step);
        point_at(t, trial);
    } while (t < end[dir] && mth_Distance(3, trial, ref) < mspt && step < 4.0);
    if (step >= 1.0)
        step = pspt * step;
    return t >= end[dir] ? end[dir] - start[dir] : step / 2.0;
}

} // namespace

int gdx__FacetParmStepsForTol(int /*flags*/, db_ptr surface, const double start[2], const double end[2], double *du,
                              double *dv)
{
    *du = step_along(surface, 0, start, end);
    *dv = step_along(surface, 1, start, end);
    return 0;
}
