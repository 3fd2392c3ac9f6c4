// gdx__ProjectCurveToPlane - the exact parameter curve of a curve on a plane.
#include <cmath>

#include "bsp.h"
#include "gcv.h"
#include "gpj.h"
#include "gdx_private.h"
#include "mda_lock.h"
#include "mth.h"

namespace {

// The NURB form of the curve: the stored record itself (locked), or a converted copy that
// is freed with the holder.
struct NurbSource {
    // Keeps the stored record locked while rec points into it, so rec must not be used after this
    // holder is gone.
    mda_LockGuard lock;
    gdx_nurb_curve *converted = nullptr;
    const gdx_nurb_curve *rec = nullptr;
    ~NurbSource()
    {
        if (converted != nullptr)
            mda_FreeMem(0, converted);
    }
};

// Sets src.rec on success, either to the locked stored record or to src.converted. Callers must
// not write through rec, since it may be the stored curve itself.
int nurb_source(db_ptr curve, int model, NurbSource &src)
{
    if (gdx_TypeCode(mda_GetEntityTF(curve)) == GDX_NURB_CURVE) {
        void *record = nullptr;
        if (const int status = src.lock.Lock(0, curve, &record))
            return status;
        src.rec = static_cast<const gdx_nurb_curve *>(record);
        return 0;
    }
    if (const int status = gdx_ConvertCurveToNurbCurve(0, curve, model, gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL),
                                                       3, 20, &src.converted))
        return status;
    src.rec = src.converted;
    return 0;
}

// Control points by the closed-form foot on an unbounded plane; form general.
int map_unbounded(const gdx_plane *plane, gdx_nurb_curve *out, double *max_dev)
{
    for (int i = 0; i < out->num_of_ctrl_pts; ++i) {
        double *cp = out->ctrl_pts + 4 * i;
        // Control points are stored multiplied by their weight, so (4, 6, 0, 2) is the point (2,
        // 3, 0). A non-rational curve counts as weight 1 whatever its fourth slot holds.
        const double w = out->rational ? cp[3] : 1.0;
        const double x[3] = {cp[0] / w, cp[1] / w, cp[2] / w};
        double foot[3], u = 0.0, v = 0.0;
        if (const int status = gdx__ProjectPointAnalytic(0, plane, x, foot, &u, &v))
            return status;
        *max_dev = std::fmax(*max_dev, mth_Distance(3, x, foot));
        // Projection onto a plane is an affine map, so mapping the control points and keeping
        // knots and weights gives the exact curve, not a fit. The weight is multiplied back in
        // because the point was divided by it above.
        cp[0] = w * u;
        cp[1] = w * v;
        cp[2] = 0.0;
        cp[3] = w;
    }
    out->type = GDX_NURB_GENERAL;
    return 0;
}

// Control points by the linear map of the plane's rectangle [u0, u1] x [v0, v1].
int map_linear(const gdx_plane *plane, const double r[4], gdx_nurb_curve *out, double *max_dev)
{
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    // Both extents must be non-zero or the system below is singular; the caller rejects equal
    // range ends beforehand.
    const double du = r[1] - r[0], dv = r[3] - r[2];
    double y[3], a[3], b[3], P0[3];
    mth_Cross(plane->axis_vec, plane->ref_vec, y);
    mth_Normalize(3, y, y);
    mth_Scale(3, plane->ref_vec, du, a);
    mth_Scale(3, y, dv, b);
    // P0 is the model point at the rectangle's corner (u0, v0), the origin for the solve.
    for (int c = 0; c < 3; ++c)
        P0[c] = plane->center[c] + r[0] * plane->ref_vec[c] + r[2] * y[c];
    // Normal equations for x - P0 = s * a + t * b. The part of x off the plane is perpendicular to
    // a and b and drops out. With a unit ref_vec and u in [1, 5], a point 2 along u from P0 gives
    // 8 / 16 = 0.5, hence u = 0.5 * 4 + 1 = 3.
    const double M[4] = {mth_Dot(3, a, a), mth_Dot(3, a, b), mth_Dot(3, a, b), mth_Dot(3, b, b)};
    mth_Plane eq;
    if (const int status = gdx__PlaneEquation(0, plane, &eq))
        return status;
    for (int i = 0; i < out->num_of_ctrl_pts; ++i) {
        double *cp = out->ctrl_pts + 4 * i;
        const double w = out->rational ? cp[3] : 1.0;
        const double x[3] = {cp[0] / w, cp[1] / w, cp[2] / w};
        double d[3], foot[3], sr[2] = {0.0, 0.0};
        mth_Sub(3, x, P0, d);
        const double rhs[2] = {mth_Dot(3, d, a), mth_Dot(3, d, b)};
        if (mth_Solve2x2(M, rhs, tol * tol, sr) != 0)
            return mpm_IssueMessage(0, GDX_SINGULAREQS, MPM_ERROR);
        // The foot only measures the deviation; the parameters come from the solve.
        mth_ProjectPntPlane(0, x, &eq, foot);
        *max_dev = std::fmax(*max_dev, mth_Distance(3, x, foot));
        cp[0] = w * (sr[0] * du + r[0]);
        cp[1] = w * (sr[1] * dv + r[2]);
        cp[2] = 0.0;
        cp[3] = out->rational ? w : 1.0;
    }
    if (out->type == GDX_NURB_CIRCULAR_ARC && std::fabs(1.0 - std::fabs(du / dv)) > tol)
        out->type = GDX_NURB_ELLIPTIC_ARC;
    return 0;
}

} // namespace

// Returns GDX_NOPLANE without issuing a message when the surface is not planar, so a caller can
// try another method. On success result holds a handle under GDX_PROJCRV_STORE and otherwise a
// record the caller owns.
int gdx__ProjectCurveToPlane(int flags, int model, db_ptr curve, db_ptr surface, gdx_ProjCurve *result,
                             double *max_dev)
{
    const int type = gdx_TypeCode(mda_GetEntityTF(surface));
    if (type != GDX_PLANE && type != GDX_RECT_TRIM_SURF)
        return GDX_NOPLANE;
    mda_LockGuard surf_lock, base_lock;
    void *record = nullptr;
    if (const int status = surf_lock.Lock(0, surface, &record))
        return status;
    const gdx_plane *plane = nullptr;
    bool trimmed = false;
    double range[4] = {0.0, 0.0, 0.0, 0.0};
    if (type == GDX_RECT_TRIM_SURF) {
        const auto *rts = static_cast<const gdx_rect_trim_surf *>(record);
        if (gdx_TypeCode(mda_GetEntityTF(rts->surface)) != GDX_PLANE)
            return surf_lock.Release(GDX_NOPLANE);
        // The trim rectangle, in the base's own parameters, for a base of any extent.
        const double trim[4] = {rts->u0, rts->u1, rts->v0, rts->v1};
        void *base = nullptr;
        if (const int status = base_lock.Lock(0, rts->surface, &base))
            return surf_lock.Release(status);
        plane = static_cast<const gdx_plane *>(base);
        trimmed = true;
        // A negative extent marks an unbounded plane, which has no rectangle of its own, so the
        // trim supplies one. The choice does not alter the parameters, because the rectangle's
        // size and corner cancel out in map_linear.
        if (plane->u_parm < 0.0 || plane->v_parm < 0.0)
            for (int k = 0; k < 4; ++k)
                range[k] = trim[k];
        else
            range[1] = plane->u_parm, range[3] = plane->v_parm;
    } else {
        plane = static_cast<const gdx_plane *>(record);
        range[1] = plane->u_parm;
        range[3] = plane->v_parm;
    }
    const bool unbounded = !trimmed && (plane->u_parm < 0.0 || plane->v_parm < 0.0);
    // A rectangle without width in u or v cannot carry the linear map.
    if (!unbounded && (range[1] == range[0] || range[3] == range[2]))
        return base_lock.Release(surf_lock.Release(mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR)));

    NurbSource src;
    gdx_nurb_curve *out = nullptr;
    int status = nurb_source(curve, model, src);
    // The maps overwrite control points in place, so they need a private copy.
    if (status == 0)
        status = gdx__CopyNurbCurveRecord(0, model, src.rec, &out);
    double dev = 0.0;
    if (status == 0) {
        // The result lies in the parameter plane z = 0, hence the normal (0, 0, 1).
        out->planar = 1;
        out->xy_planar = 1;
        out->plane_normal[0] = out->plane_normal[1] = 0.0;
        out->plane_normal[2] = 1.0;
        status = unbounded ? map_unbounded(plane, out, &dev) : map_linear(plane, range, out, &dev);
    }
    if (status == 0)
        status = mda_SetOrigPtr(1, out, reinterpret_cast<const mda_EntityHeader *>(plane)->origin);
    if (status == 0 && (flags & GDX_PROJCRV_STORE)) {
        db_ptr handle = MDA_NULL_PTR;
        // Once stored, the record must not be freed below, so out is cleared. If storing fails,
        // out keeps it and the cleanup frees it.
        if ((status = mda_AddEntity(0, out, &handle)) == 0) {
            out = nullptr;
            result->handle = handle;
        }
    } else if (status == 0) {
        result->record = out;
        out = nullptr;
    }
    if (out != nullptr)
        mda_FreeMem(0, out);
    // On failure the caller's max_dev stays as it was.
    if (status == 0)
        *max_dev = dev;
    // Locks are released in the reverse order of taking, each call passing the status on. This
    // comes last because plane and src.rec point into locked records.
    status = src.lock.Release(status);
    status = base_lock.Release(status);
    return surf_lock.Release(status);
}
