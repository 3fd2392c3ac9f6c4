// gdx__CurveCurveClosestPnts - closest points of two curve entities by Newton on both
// parameters.
#include <cmath>

#include "gdx_private.h"
#include "gpj_private.h"

namespace {

// Adapts two stored curves to the shared Newton iteration for closest points. Each curve travels
// with its flags behind a void pointer, which EvalEntity turns back into an evaluation with two
// derivatives. Before the iteration starts, Periodic decides for each curve whether a parameter
// may wrap around its range or must stop at the bound.
struct EntityCurve {
    int flags;
    db_ptr curve;
};

// The normalised flag is cleared because the ranges and parameters here are in the curve's own
// units.
int EvalEntity(const void *c, double t, double D[3][3])
{
    const auto *e = static_cast<const EntityCurve *>(c);
    return gdx_EvalCurveDerivs(e->flags & ~GDX_NORMALISED, e->curve, t, 2, D);
}

// Periodic when the points at the range ends meet within tol and the range is longer
// than PARM_SPACE_PNT_TOL.
int Periodic(const EntityCurve &c, double t0, double t1, double tol)
{
    if (!(t1 - t0 > gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL)))
        return 0;
    double a[3][3], b[3][3];
    // A curve that cannot be evaluated at an end counts as not periodic; the failure is not
    // reported from here.
    if (EvalEntity(&c, t0, a) != 0 || EvalEntity(&c, t1, b) != 0)
        return 0;
    const double d = std::sqrt(std::pow(a[0][0] - b[0][0], 2) + std::pow(a[0][1] - b[0][1], 2) +
                               std::pow(a[0][2] - b[0][2], 2));
    return d <= tol ? 1 : 0;
}

} // namespace

gdx_NewtonStatus gdx__CurveCurveClosestPnts(int flags, db_ptr curve_a, db_ptr curve_b, double ta, double tb,
                                            const double ranges[4], int limit, double rel_tol, double dist_tol,
                                            double *out_ta, double *out_tb, double point_a[3], double point_b[3])
{
    if (limit < 1)
        return GDX_NEWTON_LIMIT;
    if (ranges == nullptr || out_ta == nullptr || out_tb == nullptr || point_a == nullptr || point_b == nullptr)
        return GDX_NEWTON_SINGULAR;
    const EntityCurve a{flags, curve_a}, b{flags, curve_b};
    const int closed[2] = {Periodic(a, ranges[0], ranges[1], dist_tol), Periodic(b, ranges[2], ranges[3], dist_tol)};
    // The 2 is the growth limit: two distance increases in a row end the iteration.
    return gdx__ClosestPntsIterate(&a, &b, EvalEntity, 3, ranges, closed, 2, ta, tb, limit, rel_tol, dist_tol, out_ta,
                                   out_tb, point_a, point_b);
}
