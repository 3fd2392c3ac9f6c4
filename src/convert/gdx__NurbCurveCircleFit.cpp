// gdx__NurbCurveCircleFit - the centre and radius of a circular-arc NURB curve from the
// normal lines at two of its points.
#include <cmath>

#include "gcv_private.h"

namespace {
constexpr double kShortDerivative = 2.220446049250313e-16;
constexpr double kParallel = 2.220446049250313e-14;
} // namespace

// Evaluates point and tangent at two parameters, turns each tangent into a normal line within the
// curve's plane, and takes the crossing of the lines as the centre. The radius is the mean
// distance from the centre to the two points. It relies on plane_normal, xy_planar and closed
// being set, and does not check that the curve really is an arc.
int gdx__NurbCurveCircleFit(int flags, const gdx_nurb_curve *rec, double centre[3], double *radius)
{
    (void)flags;
    if (rec == nullptr || rec->knots == nullptr || rec->num_of_ctrl_pts <= rec->degree)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double ta = rec->knots[rec->degree];
    const double last = rec->knots[rec->num_of_ctrl_pts];
    // A closed curve's ends coincide, so the second point lies a third of the way along: over [0,
    // 1] tb is 1/3.
    double tb = rec->closed ? (2.0 * ta + last) / 3.0 : last;
    double a[2][3], b[2][3];
    if (const int status = gdx__EvalNurbCurve(0, rec, ta, 1, a))
        return status;
    if (const int status = gdx__EvalNurbCurve(0, rec, tb, 1, b))
        return status;
    if (mth_Length(3, a[1]) <= kShortDerivative || mth_Length(3, b[1]) <= kShortDerivative)
        return mpm_IssueMessage(0, GDX_DEGNURBCURVE, MPM_ERROR);
    // Parallel tangents, as at the ends of a half circle, give normal lines that never cross.
    // Halving the interval gives a usable second point: 0.5 instead of 1.
    if (std::fabs(1.0 - std::fabs(mth_CosAngle(a[1], b[1], 3))) <= kParallel) {
        tb = 0.5 * (ta + tb);
        if (const int status = gdx__EvalNurbCurve(0, rec, tb, 1, b))
            return status;
        if (mth_Length(3, b[1]) <= kShortDerivative)
            return mpm_IssueMessage(0, GDX_DEGNURBCURVE, MPM_ERROR);
    }
    double da[3], db[3];
    mth_Cross(rec->plane_normal, a[1], da);
    mth_Cross(rec->plane_normal, b[1], db);
    const double ptol = gdx__Tol(&gdx_TolRecord::PARALLEL_LINES_TOL);
    // In the xy plane the lines are crossed in two dimensions and z is set to exactly 0.
    if (rec->xy_planar) {
        double c[2];
        if (mth_Intersect2DLines(2, ptol, a[0], da, b[0], db, nullptr, nullptr, c) != 0)
            return mpm_IssueMessage(0, GDX_DEGNURBCURVE, MPM_ERROR);
        centre[0] = c[0];
        centre[1] = c[1];
        centre[2] = 0.0;
    } else if (mth_LineLineClosest(6, ptol, a[0], da, b[0], db, nullptr, nullptr, centre) != 0)
        return mpm_IssueMessage(0, GDX_DEGNURBCURVE, MPM_ERROR);
    *radius = 0.5 * (mth_Distance(3, a[0], centre) + mth_Distance(3, b[0], centre));
    return 0;
}
