// gdx__ParmCurveToModelOnBilinear - the exact model curve of a parameter curve on a flat
// bilinear NURB patch whose corners form a parallelogram.
#include <cmath>

#include "bsp.h"
#include "gdx_private.h"
#include "topology_private.h"

// Carries a parameter curve into model space by moving its control points through the patch's
// affine map, which is exact because a NURB curve follows its control points under such a map. The
// patch must first prove to be a single flat parallelogram; otherwise the result is GDX_NOPLANE
// and out is untouched. The work is done on a copy, so parm keeps its values. With GDX_STORE, out
// receives a db_ptr, and without it a gdx_nurb_curve pointer that the caller then holds.
int gdx__ParmCurveToModelOnBilinear(int flags, int model, const gdx_nurb_curve *parm, const gdx_nurb_surf *surf,
                                    void *out)
{
    if (parm == nullptr || surf == nullptr || surf->rational || surf->u_degree != 1 || surf->v_degree != 1 ||
        surf->num_of_u_ctrl_pts != 2 || surf->num_of_v_ctrl_pts != 2 || surf->num_of_u_knots != 4 ||
        surf->num_of_v_knots != 4)
        return GDX_NOPLANE;
    double P00[3], P10[3], P01[3], P11[3];
    gdx__GetNurbSurfCtrlPoint(surf, 0, 0, P00);
    gdx__GetNurbSurfCtrlPoint(surf, 1, 0, P10);
    gdx__GetNurbSurfCtrlPoint(surf, 0, 1, P01);
    gdx__GetNurbSurfCtrlPoint(surf, 1, 1, P11);
    double Eu[3], Ev[3], D[3], N[3], gap = 0.0;
    for (int k = 0; k < 3; ++k) {
        Eu[k] = P10[k] - P00[k];
        Ev[k] = P01[k] - P00[k];
        D[k] = P11[k] - P00[k];
        // Distance of the fourth corner from where a parallelogram puts it. Corners (0,0,0),
        // (2,0,0) and (0,1,0) call for (2,1,0); a corner at (2,1.5,0) makes gap 0.25, a miss of
        // 0.5 after the root.
        const double g = P11[k] - (P10[k] + P01[k] - P00[k]);
        gap += g * g;
    }
    N[0] = Eu[1] * Ev[2] - Eu[2] * Ev[1];
    N[1] = Eu[2] * Ev[0] - Eu[0] * Ev[2];
    N[2] = Eu[0] * Ev[1] - Eu[1] * Ev[0];
    const double ln = std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
    const double ld = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
    const double mspt = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    // A collapsed net has no plane; a net that is not a parallelogram is not the affine
    // image of its parameter square, so the map below would leave the surface.
    if (!(ln > 0.0) || !(ld > 0.0) || std::sqrt(gap) > mspt)
        return GDX_NOPLANE;
    for (int k = 0; k < 3; ++k) {
        N[k] /= ln;
        D[k] /= ld;
    }
    // The diagonal must lie in the plane of the two edges. This is an angular test, so it can
    // reject a tiny patch whose corner error passed the length test above.
    if (std::fabs(D[0] * N[0] + D[1] * N[1] + D[2] * N[2]) > gdx__Tol(&gdx_TolRecord::ANGLE_TOL))
        return GDX_NOPLANE;
    const double nmt = gdx__Tol(&gdx_TolRecord::NORMAL_MAG_TOL);
    const bool xy = std::fabs(N[0]) <= nmt && std::fabs(N[1]) <= nmt && std::fabs(P00[2]) <= mspt;
    // The patch's parameters run over its knot domains.
    const double u0 = surf->u_knots[1], u1 = surf->u_knots[2];
    const double v0 = surf->v_knots[1], v1 = surf->v_knots[2];
    // Also keeps the divisions by the domain lengths below away from zero.
    if (!(u1 > u0) || !(v1 > v0))
        return GDX_NOPLANE;
    gdx_nurb_curve *curve = nullptr;
    if (int status = gdx__CopyNurbCurveRecord(0, model, parm, &curve))
        return status;
    for (int i = 0; i < curve->num_of_ctrl_pts; ++i) {
        double *c = curve->ctrl_pts + 4 * i;
        const double w = curve->rational ? c[3] : 1.0;
        // Control points hold coordinates already multiplied by the weight, so the weight is
        // divided out before mapping and multiplied back after. With c[0] = 2, w = 2 and a domain
        // of 0 to 2, u is 1 and s is 0.5.
        const double s = (c[0] / w - u0) / (u1 - u0), t = (c[1] / w - v0) / (v1 - v0);
        for (int k = 0; k < 3; ++k)
            c[k] = (P00[k] + s * Eu[k] + t * Ev[k]) * w;
        if (!curve->rational)
            c[3] = 1.0;
    }
    curve->planar = 1;
    // Edges of unequal length or not at right angles turn a circle into an ellipse, so the arc is
    // given the more general type.
    if (curve->type == GDX_NURB_CIRCULAR_ARC)
        curve->type = GDX_NURB_ELLIPTIC_ARC;
    curve->xy_planar = xy ? 1 : 0;
    // A curve in the z = 0 plane gets +Z as its normal even where N points down.
    for (int k = 0; k < 3; ++k)
        curve->plane_normal[k] = xy ? (k == 2 ? 1.0 : 0.0) : N[k];
    if (flags & GDX_STORE) {
        db_ptr handle = MDA_NULL_PTR;
        if (int rc = mda_AddEntity(MDA_ADD_BACKPTRS, curve, &handle)) {
            mda_FreeMem(0, curve);
            return rc;
        }
        *static_cast<db_ptr *>(out) = handle;
    } else {
        *static_cast<gdx_nurb_curve **>(out) = curve;
    }
    return 0;
}
