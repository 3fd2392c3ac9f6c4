// gdx__SurfParmStepForDist - the parameter step that moves a surface point by a model distance.
#include <limits>

#include "gdx_facet_private.h"
#include "mth.h"

namespace {

// The search in one direction (dir 0: u, else v) from S; returns the step, normalised.
double search_step(db_ptr surface, int dir, double dist, const double p0[3], double S)
{
    const double pspt = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    double t = 0.5;
    // The moving point at the centre plus S (wrapped once into the square); a failed
    // evaluation counts as a point too far away.
    auto move = [&](double step) {
        t = 0.5 + step;
        if (t > 1.0)
            t -= 1.0;
        else if (t < 0.0)
            t += 1.0;
    };
    auto distance = [&]() {
        double p[3];
        const int status = dir == 0 ? gdx_EvalSurfPoint(GDX_NORMALISED, surface, t, 0.5, p)
                                    : gdx_EvalSurfPoint(GDX_NORMALISED, surface, 0.5, t, p);
        return status == 0 ? mth_Distance(3, p, p0) : std::numeric_limits<double>::infinity();
    };

    for (;;) {
        S /= 2.0;
        move(S);
        if (S <= pspt || distance() < dist)
            break;
    }
    for (;;) {
        S *= 2.0;
        move(S);
        if (t >= 1.0 || S >= 0.5 || distance() >= dist)
            break;
    }
    if (S >= 1.0)
        S = pspt;
    return t >= 1.0 ? 1.0 : S / 2.0;
}

} // namespace

int gdx__SurfParmStepForDist(int flags, db_ptr surface, double dist, double *step)
{
    double p0[3];
    if (const int status = gdx_EvalSurfPoint(GDX_NORMALISED, surface, 0.5, 0.5, p0))
        return status;
    gdx_SurfRange range = {0.0, 1.0, 0.0, 1.0};
    if (flags & GDX_FACET_STEP_PARM_UNITS)
        if (const int status = gdx_GetSurfaceRange(0, surface, range))
            return status;

    const double su = search_step(surface, 0, dist, p0, *step);
    *step = (flags & GDX_FACET_STEP_PARM_UNITS) ? (range[1] - range[0]) * su : su;
    const double sv = search_step(surface, 1, dist, p0, su);
    const double v_step = (flags & GDX_FACET_STEP_PARM_UNITS) ? (range[3] - range[2]) * sv : sv;
    if (v_step < *step)
        *step = v_step;
    return 0;
}
