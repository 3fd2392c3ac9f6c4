// gdx__ProjectNurbCurveToParallelogram - the exact parameter curve of a NURB curve on a flat parallelogram patch.
#include <cmath>
#include <cstring>

#include "gcv_private.h"
#include "gpj_private.h"

// Maps a curve into the (u, v) domain of a flat bilinear patch in closed form. An affine map
// carries control points, weights and knots straight over, so once the patch passes the shape
// tests, the control points are solved one by one and the degree, knots and weights stay as they
// are. A patch that fails a shape test gives GDX_NOPLANE before a record is made. With
// GDX_CONV_STORE, result receives a db_ptr, otherwise a gdx_nurb_curve pointer that passes to the
// caller.
int gdx__ProjectNurbCurveToParallelogram(int flags, int model, const gdx_nurb_curve *curve,
                                         const gdx_nurb_surf *surface, void *result)
{
    if (surface->rational || surface->num_of_u_ctrl_pts != 2 || surface->num_of_v_ctrl_pts != 2 ||
        surface->u_degree != 1 || surface->v_degree != 1)
        return GDX_NOPLANE;
    double P[2][2][3]; // P[i][j]: u index i, v index j
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            std::memcpy(P[i][j], surface->ctrl_pts[j] + 4 * i, sizeof P[i][j]);
    double a[3], b[3], c[3], n[3];
    for (int k = 0; k < 3; ++k)
        a[k] = P[1][0][k] - P[0][0][k], b[k] = P[0][1][k] - P[0][0][k], c[k] = P[1][1][k] - P[0][0][k];
    mth_Cross(a, b, n);
    const double ln = std::sqrt(mth_Dot(3, n, n)), lc = std::sqrt(mth_Dot(3, c, c));
    // A zero ln means parallel or collapsed edges. The quotient is the sine of the angle between
    // the diagonal c and the plane of a and b, so it is zero when the fourth corner lies in that
    // plane.
    if (ln == 0.0 || lc == 0.0 || std::fabs(mth_Dot(3, c, n)) / (lc * ln) > gdx__Tol(&gdx_TolRecord::ANGLE_TOL))
        return GDX_NOPLANE;
    const double zero_tol = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    if (std::fabs(mth_Distance(3, P[1][0], P[0][0]) - mth_Distance(3, P[1][1], P[0][1])) > zero_tol ||
        std::fabs(mth_Distance(3, P[0][1], P[0][0]) - mth_Distance(3, P[1][1], P[1][0])) > zero_tol)
        return GDX_NOPLANE;

    gcv__Record<void> made;
    if (const int status = gcv__NewNurbRecord(model, curve->degree, curve->num_of_ctrl_pts, made))
        return status;
    auto *rec = static_cast<gdx_nurb_curve *>(made.get());
    rec->num_of_knots = curve->num_of_knots;
    rec->periodic = curve->periodic;
    rec->bounds[0] = curve->bounds[0];
    rec->bounds[1] = curve->bounds[1];
    rec->rational = curve->rational;
    rec->closed = curve->closed;
    // Unequal scaling turns a circle into an ellipse: with a unit domain on a 2 by 1 patch, radius
    // 0.5 becomes 0.25 in u and 0.5 in v.
    rec->type = curve->type == GDX_NURB_CIRCULAR_ARC ? static_cast<char>(GDX_NURB_ELLIPTIC_ARC) : curve->type;
    rec->planar = 1;
    rec->xy_planar = 1;
    rec->plane_normal[0] = rec->plane_normal[1] = 0.0;
    rec->plane_normal[2] = 1.0;
    std::memcpy(rec->knots, curve->knots, sizeof(double) * static_cast<std::size_t>(curve->num_of_knots));

    // The patch is the affine image of its knot domain: S = P00 + s a + t b with s, t the
    // fractions of the u and v domains.
    const double G[4] = {mth_Dot(3, a, a), mth_Dot(3, a, b), mth_Dot(3, a, b), mth_Dot(3, b, b)};
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const double u0 = surface->u_knots[1], u1 = surface->u_knots[2];
    const double v0 = surface->v_knots[1], v1 = surface->v_knots[2];
    for (int i = 0; i < curve->num_of_ctrl_pts; ++i) {
        double Q[3], r[3], st[2];
        gdx__GetNurbCtrlPoint(curve, i, Q);
        if (curve->xy_planar)
            Q[2] = 0.0;
        for (int k = 0; k < 3; ++k)
            r[k] = Q[k] - P[0][0][k];
        // Right side of the normal equations for r = s a + t b, so a control point off the plane
        // is dropped onto it at a right angle.
        const double rhs[2] = {mth_Dot(3, a, r), mth_Dot(3, b, r)};
        if (mth_Solve2x2(G, rhs, tol * tol, st) != 0)
            return GDX_NOPLANE;
        const double w = curve->rational ? curve->ctrl_pts[4 * i + 3] : 1.0;
        double *cp = rec->ctrl_pts + 4 * i;
        // Coordinates are stored multiplied by w: with st[0] = 0.25, a u domain of 0 to 4 and w =
        // 0.5, u is 1 and cp[0] is 0.5.
        cp[0] = w * (u0 + st[0] * (u1 - u0));
        cp[1] = w * (v0 + st[1] * (v1 - v0));
        cp[2] = 0.0;
        cp[3] = w;
    }
    if (flags & GDX_CONV_STORE) {
        db_ptr handle = MDA_NULL_PTR;
        if (const int status = mda_AddEntity(0, rec, &handle))
            return status;
        made.release();
        *static_cast<db_ptr *>(result) = handle;
        return 0;
    }
    *static_cast<gdx_nurb_curve **>(result) = static_cast<gdx_nurb_curve *>(made.release());
    return 0;
}
