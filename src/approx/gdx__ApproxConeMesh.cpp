// gdx__ApproxConeMesh - the closed-form mesh of a bounded cone: rows along the rulings,
// their count from the wider end circle.
#include <cmath>

#include "gdx_approx_private.h"

namespace {
// Adapter with the untyped record that gdx__ApproxMeshClosedForm expects from its evaluator; rec
// must be a gdx_cone.
int Point(const void *rec, double u, double v, double p[3])
{
    return gdx__ConeSurfPoint(0, static_cast<const gdx_cone *>(rec), u, v, p);
}

// The distance of p from the line through c along a.
double AxisDistance(const double c[3], const double a[3], const double p[3])
{
    // Pythagoras on the offset d: its squared length less the square of its part along the axis.
    // With c at the origin, a = (0, 0, 2) and p = (3, 4, 5), t is 10 / 2 = 5 and dd is 50 - 25 =
    // 25, so the distance is 5. The axis need not have unit length; one of length zero gives the
    // distance from c.
    const double len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double d[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
    const double t = len > 0 ? (d[0] * a[0] + d[1] * a[1] + d[2] * a[2]) / len : 0.0;
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] - t * t;
    // For a point on the axis rounding can push dd slightly below zero, where the square root
    // would give NaN.
    return dd > 0 ? std::sqrt(dd) : 0.0;
}
} // namespace

int gdx__ApproxConeMesh(int flags, const gdx_cone *rec)
{
    (void)flags;
    if (!rec)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (rec->top_parm < 0)
        return mpm_IssueMessage(0, GDX_UNBOUNDEDCONE, MPM_ERROR);
    double p0[3], p1[3];
    if (int status = Point(rec, 0.0, 0.0, p0))
        return status;
    if (int status = Point(rec, 0.0, rec->top_parm, p1))
        return status;
    // A cone is round, so one point at u = 0 on each end is enough to find the wider circle.
    const double r = std::fmax(AxisDistance(rec->center, rec->axis_vec, p0), AxisDistance(rec->center, rec->axis_vec, p1));
    int rows = 0;
    if (int status = gdx__ApproxMeshCircleCount(0, 2 * M_PI, r, 4, &rows))
        return status;
    // Needs a current workspace; gdx__ApproxCone tests for one before it calls here.
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    int per_row = ws->method == GDX_NUM_OF_POINTS ? ws->settings->num_u_points : 2;
    if (per_row < 2)
        per_row = 2;
    const double ur[2] = {0.0, 2 * M_PI}, vr[2] = {0.0, rec->top_parm};
    return gdx__ApproxMeshClosedForm(Point, rec, rows, per_row, ur, vr);
}
