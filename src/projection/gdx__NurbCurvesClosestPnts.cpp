// gdx__NurbCurvesClosestPnts - closest points of two NURB curve records by Newton on both
// parameters.
#include "gdx_eval_private.h"
#include "gdx_private.h"
#include "gpj_private.h"

namespace {

// Prepares two curve records for the shared closest-point iteration, which calls back here for a
// point and its first two derivatives. Each search range is first cut to the bounds of its curve,
// and a curve stays periodic only if that cut removes nothing. The untyped curve pointer must
// refer to a NURB curve record.
int EvalRecord(const void *c, double t, double D[3][3])
{
    return gdx__EvalNurbCurve(0, static_cast<const gdx_nurb_curve *>(c), t, 2, D);
}

} // namespace

gdx_NewtonStatus gdx__NurbCurvesClosestPnts(int /*flags*/, const gdx_nurb_curve *curve_a, const gdx_nurb_curve *curve_b,
                                            double ta, double tb, const double ranges[4], int limit, double rel_tol,
                                            double dist_tol, double *out_ta, double *out_tb, double point_a[3],
                                            double point_b[3])
{
    if (limit < 1)
        return GDX_NEWTON_LIMIT;
    if (curve_a == nullptr || curve_b == nullptr || ranges == nullptr || out_ta == nullptr || out_tb == nullptr ||
        point_a == nullptr || point_b == nullptr)
        return GDX_NEWTON_SINGULAR;
    const gdx_nurb_curve *c[2] = {curve_a, curve_b};
    double r[4];
    int closed[2];
    for (int k = 0; k < 2; ++k) {
        const double lo = ranges[2 * k], hi = ranges[2 * k + 1];
        // With bounds 0 to 10, a range of 2 to 15 becomes 2 to 10 and loses periodicity, while -1
        // to 12 becomes 0 to 10 and keeps it.
        r[2 * k] = lo > c[k]->bounds[0] ? lo : c[k]->bounds[0];
        r[2 * k + 1] = hi < c[k]->bounds[1] ? hi : c[k]->bounds[1];
        // A range strictly inside the bounds at either end is not periodic.
        closed[k] = c[k]->closed != 0 && !(lo > c[k]->bounds[0]) && !(hi < c[k]->bounds[1]);
    }
    // The third coordinate is left out only when both curves are planar in xy.
    const int dim = curve_a->xy_planar && curve_b->xy_planar ? 2 : 3;
    return gdx__ClosestPntsIterate(curve_a, curve_b, EvalRecord, dim, r, closed, 3, ta, tb, limit, rel_tol, dist_tol,
                                   out_ta, out_tb, point_a, point_b);
}
