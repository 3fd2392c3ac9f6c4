// gdx__ConvertNurbToCone - the cone of a rational NURB surface of one circular and one
// straight direction, from the centres of its two end circles.
#include <cmath>

#include "gcv_private.h"

namespace {

// Samples two opposite points on each end circle, builds the cone upward from the smaller circle,
// then gives the record and rec to gcv__HandBackNative with the status code for a misfit.
int ToCone(int flags, int model, const gdx_nurb_surf *rec, void *out)
{
    if (!rec->rational || (rec->u_degree != 1 && rec->v_degree != 1) || (rec->u_closed && rec->v_closed) ||
        (rec->num_of_u_ctrl_pts != 2 && rec->num_of_v_ctrl_pts != 2))
        return gcv__NurbNotForm(flags, GDX_NURBNOTCONE);
    // The half-turn sampling below needs a full circle, so a surface closed in neither direction
    // is handled as a surface of revolution instead.
    if ((flags & GDX_CONV_ANALYTIC_AS_REV) || (!rec->u_closed && !rec->v_closed))
        return gcv__NurbRecToRevSurf(flags, model, rec, out);
    const double u0 = rec->u_bounds[0], u1 = rec->u_bounds[1], v0 = rec->v_bounds[0], v1 = rec->v_bounds[1];
    const double um = 0.5 * (u0 + u1), vm = 0.5 * (v0 + v1);
    // Two points half a turn apart on each end circle.
    double first[2][2], second[2][2];
    if (rec->v_degree == 1) {
        const double pa[2][2] = {{u0, v0}, {um, v0}}, pb[2][2] = {{u0, v1}, {um, v1}};
        std::copy(&pa[0][0], &pa[0][0] + 4, &first[0][0]);
        std::copy(&pb[0][0], &pb[0][0] + 4, &second[0][0]);
    } else {
        const double pa[2][2] = {{u0, v0}, {u0, vm}}, pb[2][2] = {{u1, v0}, {u1, vm}};
        std::copy(&pa[0][0], &pa[0][0] + 4, &first[0][0]);
        std::copy(&pb[0][0], &pb[0][0] + 4, &second[0][0]);
    }
    double A[2][3], B[2][3];
    for (int k = 0; k < 2; ++k) {
        if (const int status = gcv__NurbSurfAt(rec, first[k][0], first[k][1], A[k]))
            return status;
        if (const int status = gcv__NurbSurfAt(rec, second[k][0], second[k][1], B[k]))
            return status;
    }
    // The smaller circle first, so that the cone widens from its centre.
    if (mth_Distance(3, A[0], A[1]) > mth_Distance(3, B[0], B[1]))
        std::swap(A, B);
    // On a full circle the mid-parameter point lies opposite the start, so the average of the pair
    // is the centre.
    double C1[3], C2[3];
    for (int c = 0; c < 3; ++c) {
        C1[c] = 0.5 * (A[0][c] + A[1][c]);
        C2[c] = 0.5 * (B[0][c] + B[1][c]);
    }
    const double *P = A[0], *Q = B[0];
    const double radius = mth_Distance(3, P, C1);
    double axis[3], ref[3], side[3];
    mth_Sub(3, C2, C1, axis);
    const double height = mth_Length(3, axis);
    // At an apex P falls on C1 and gives no radial direction, so the reference is taken from the
    // wider circle.
    if (radius < gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL))
        mth_Sub(3, Q, C2, ref);
    else
        mth_Sub(3, P, C1, ref);
    mth_Sub(3, Q, P, side);
    // End circles with a common centre leave no axis to normalise, and the surface is then
    // reported as not a cone.
    if (mth_Normalize(3, axis, axis) != 0 || mth_Normalize(3, ref, ref) != 0 || mth_Normalize(3, side, side) != 0)
        return gcv__NurbNotForm(flags, GDX_NURBNOTCONE);
    gcv__Record<void> record;
    if (const int status = gcv__NewAnalyticRecord(model, GDX_CONE, C1, axis, ref, record))
        return status;
    auto *cone = static_cast<gdx_cone *>(record.get());
    cone->radius = radius;
    // The half-angle lies between the slanted side and the axis. Radii 1 and 2 at heights 0 and 1
    // give side (1,0,1)/√2, dot product 0.707 and 45 degrees. The clamp keeps rounding from
    // pushing acos outside its domain.
    cone->angle = std::acos(std::clamp(mth_Dot(3, side, axis), -1.0, 1.0));
    // Height runs along the axis, not the slant: 1 in that example, not √2.
    cone->top_parm = height;
    return gcv__HandBackNative(flags, rec, model, record, nullptr, 0, GDX_NURBNOTCONE, out);
}

} // namespace

int gdx__ConvertNurbToCone(int flags, int model, db_ptr surface, void *out)
{
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return gcv__WithNurbSurf(surface, [&](const gdx_nurb_surf *rec) { return ToCone(flags, model, rec, out); });
}
