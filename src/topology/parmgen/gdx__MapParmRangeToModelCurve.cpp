// gdx__MapParmRangeToModelCurve - the intervals of an edge curve's model curve that
// intervals of its parameter curve on a surface stand for, and the way back
// (gdx__MapModelRangeToParmCurve).
#include <cmath>
#include <cstdlib>
#include <utility>

#include "gdx.h"
#include "gpj.h"
#include "topology_private.h"

namespace {

// Passed as the limit to every projection in map_point; reaching GDX_NOCONVERGE there is not
// treated as a failure.
constexpr int kProjLimit = 15;
// Compared with differences of curve parameters, not with distances in model space.
constexpr double kCoincident = 1e-5;

struct MapCurves {
    db_ptr a;        // the curve whose breaks are mapped
    db_ptr b;        // the curve they are mapped onto
    db_ptr surface;
    // True when a is the parameter curve and b the model curve, false for the reverse; it selects
    // the route in map_point and the closure test in map_range.
    bool parm_to_model;
    // Filled by map_range before the first map_point call.
    gdx_SurfRange range;
};

// A projection that did not settle still gives its best point.
int settled(int status) { return status == GDX_NOCONVERGE ? 0 : status; }

// The parameter on b of a's point at t, the projection started from start.
int map_point(const MapCurves &c, double t, double start, double *q)
{
    double foot[3];
    if (c.parm_to_model) {
        // From parameter curve to model curve: a's point is evaluated on the surface, then
        // projected onto b in model space.
        double uv[2], point[3];
        if (int status = gdx__ParmCurvePointOnSurf(0, c.surface, &c.range, c.a, t, uv, point))
            return status;
        return settled(gdx_ProjectPointCurve(GDX_PROJ_SEARCH, c.b, point, start, kProjLimit, foot, q));
    }
    double point[1][3];
    if (int status = gdx_EvalCurveDerivs(0, c.a, t, 0, point))
        return status;
    double u = 0.0, v = 0.0;
    if (int status = settled(gdx__ProjectPointSurfGridFree(GDX_PROJ_SEARCH, c.surface, point[0], 0.0, 0.0, kProjLimit,
                                                           foot, &u, &v)))
        return status;
    // The parameter curve is treated as a space curve at height zero, so the surface parameters
    // become a point to project. Distances are now in parameter units, and the tolerance is cut to
    // 1e-4 of its value, for example from 0.001 to 1e-7. The surface projection above still ran
    // with the full tolerance.
    const double uv[3] = {u, v, 0.0};
    gdx__ModelTolGuard tol;
    tol.Set(1e-4 * tol.Saved());
    return settled(gdx_ProjectPointCurve(GDX_PROJ_SEARCH, c.b, uv, start, kProjLimit, foot, q));
}

// Projects each of the n + 1 breaks onto b, starting from the previous result, and stores the ends
// of each interval in ascending order, so 0.8 and 0.2 become 0.2 and 0.8. The caller frees *out
// with std::free; on failure it stays null.
int map_range(MapCurves &c, int n, const double *breaks, double **out)
{
    if (out == nullptr || breaks == nullptr || n < 1)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *out = nullptr;
    if (int status = gdx_GetSurfaceRange(0, c.surface, c.range))
        return status;
    int closed = 0, u_closed = 0, v_closed = 0;
    // A model curve is tested in model space, a parameter curve in parameter space. The surface is
    // asked as well, because a curve once around a cylinder closes in space but not in its
    // parameters.
    if (int status = gdx_IsCurveClosed(c.parm_to_model ? 0 : GDX_CLOSED_PARM_SPACE, c.b, &closed))
        return status;
    if (int status = gdx_IsSurfaceClosed(0, c.surface, &u_closed, &v_closed))
        return status;
    const bool wraps = closed || u_closed || v_closed;
    gdx_CurveRange b_range;
    if (int status = gdx_GetCurveRange(0, c.b, b_range))
        return status;
    auto *result = static_cast<double *>(std::malloc(sizeof(double) * static_cast<size_t>(n + 1)));
    if (result == nullptr)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    double previous = 0.0;
    for (int k = 0; k <= n; ++k) {
        double q = 0.0;
        int status = map_point(c, breaks[k], previous, &q);
        if (status == 0 && k >= 1) {
            double lo = previous, hi = q;
            if (hi < lo)
                std::swap(lo, hi);
            if (wraps) {
                double m = 0.0;
                // On closed geometry an end on the seam can project to either end of b, so the
                // middle of the interval decides. With b on 0 to 1, ends 0.7 and 0 and middle 0.85
                // give 0.7 to 1; ends 1 and 0.3 with middle 0.15 give 0 to 0.3.
                status = map_point(c, 0.5 * (breaks[k - 1] + breaks[k]), previous, &m);
                if (m > hi) {
                    lo = hi;
                    hi = b_range[1];
                } else if (m < lo) {
                    hi = lo;
                    lo = b_range[0];
                } else if (c.parm_to_model && std::fabs(lo - hi) < kCoincident && std::fabs(lo - m) < kCoincident) {
                    // Ends and middle at one point of a closed curve: the piece runs
                    // once around it.
                    lo = b_range[0];
                    hi = b_range[1];
                }
            }
            result[k - 1] = lo;
            result[k] = hi;
        } else if (status == 0) {
            result[0] = q;
        }
        if (status != 0) {
            std::free(result);
            return status;
        }
        // Keeps the projected value itself, not the sorted or seam-corrected bound, as the next
        // start.
        previous = q;
    }
    *out = result;
    return 0;
}

} // namespace

int gdx__MapParmRangeToModelCurve(int, db_ptr parm_curve, db_ptr model_curve, db_ptr surface, int n,
                                  const double *breaks, double **out)
{
    MapCurves c{parm_curve, model_curve, surface, true, {}};
    return map_range(c, n, breaks, out);
}

int gdx__MapModelRangeToParmCurve(int, db_ptr model_curve, db_ptr parm_curve, db_ptr surface, int n,
                                  const double *breaks, double **out)
{
    MapCurves c{model_curve, parm_curve, surface, false, {}};
    return map_range(c, n, breaks, out);
}
