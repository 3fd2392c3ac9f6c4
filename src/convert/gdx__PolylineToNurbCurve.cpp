// gdx__PolylineToNurbCurve - the degree-1 NURB curve through a list of points.
#include <cmath>

#include "gcv_private.h"

// Copies the points into homogeneous control points of weight 1, settles the planar and closed
// flags, then lays uniform knots so that parameter i falls on point i. At least two points are
// needed.
int gdx__PolylineToNurbCurve(int flags, int model, int two_d, double z, int n, const double *points,
                             double closing_tol, void *out)
{
    if (points == nullptr || out == nullptr || n < 2)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gcv__Record<void> result;
    if (const int status = gcv__NewNurbRecord(model, 1, n, result))
        return status;
    auto *rec = static_cast<gdx_nurb_curve *>(result.get());
    rec->type = GDX_NURB_GENERAL;
    // Points are packed dim values apart; two-dimensional input takes its height from z.
    const int dim = two_d ? 2 : 3;
    for (int i = 0; i < n; ++i) {
        double *cp = rec->ctrl_pts + 4 * i;
        cp[0] = points[dim * i];
        cp[1] = points[dim * i + 1];
        cp[2] = two_d ? z : points[dim * i + 2];
        cp[3] = 1.0;
    }
    const double coplanar = gdx__Tol(&gdx_TolRecord::COPLANAR_TOL);
    if (two_d) {
        rec->planar = 1;
        rec->plane_normal[2] = 1.0;
        rec->xy_planar = std::fabs(z) <= coplanar ? 1 : 0;
    } else {
        double d = 0.0;
        // The fit writes straight into the record's normal, so the normal is zeroed again when no
        // plane is found. A result of 2 marks the xy plane.
        const int fit = mth_FitPlane(0, points, n, coplanar, rec->plane_normal, &d);
        if (fit > 0) {
            rec->planar = 1;
            rec->xy_planar = fit == 2 ? 1 : 0;
        } else
            rec->plane_normal[0] = rec->plane_normal[1] = rec->plane_normal[2] = 0.0;
    }
    rec->closed = mth_Distance(dim, points, points + dim * (n - 1)) <= closing_tol ? 1 : 0;
    // The end values are doubled: three points give 0 0 1 2 2 and bounds 0 to 2.
    rec->knots[0] = 0.0;
    for (int i = 0; i < n; ++i)
        rec->knots[i + 1] = i;
    rec->knots[n + 1] = n - 1.0;
    rec->bounds[0] = 0.0;
    rec->bounds[1] = n - 1.0;
    return gcv__HandBack(flags, result, rec->header.origin, out);
}
