// gdx__ParmCurveToModelOnPlane - the exact model curve of a parameter curve on a bounded
// plane or a rectangular trimmed plane: its control points mapped by the plane.
#include <cmath>

#include "bsp.h"
#include "gcv.h"
#include "gdx_private.h"
#include "mda_lock.h"
#include "topology_private.h"

namespace {
double norm(const double *v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The NURB form of the parameter curve on the plane (*rec the record to map, *owned set
// when it is a conversion the caller frees).
int nurb_parm(db_ptr parm, int model, mda_LockGuard &lock, const gdx_nurb_curve **rec, gdx_nurb_curve **owned)
{
    *owned = nullptr;
    // A curve that is already a NURB is read in place. The lock is taken on the caller's guard, so
    // *rec stays locked after this function returns.
    if (gdx_TypeCode(mda_GetEntityTF(parm)) == GDX_NURB_CURVE) {
        void *record = nullptr;
        if (int status = lock.Lock(0, parm, &record))
            return status;
        *rec = static_cast<const gdx_nurb_curve *>(record);
        return 0;
    }
    if (int status = gdx_ConvertCurveToNurbCurve(0, parm, model, gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL), 3, 20,
                                                 owned))
        return status;
    *rec = *owned;
    return 0;
}
} // namespace

// Maps the curve's control points by the plane's affine map and hands back a new curve, as a
// db_ptr with GDX_STORE or as a gdx_nurb_curve pointer without it. Surfaces it cannot treat as a
// plane give GDX_NOPLANE. The plane stays locked until the end because its axis and centre are
// read along the way, so the returns after locking go through Release.
int gdx__ParmCurveToModelOnPlane(int flags, db_ptr parm_curve, int model, db_ptr surface, void *out)
{
    const int type = gdx_TypeCode(mda_GetEntityTF(surface));
    mda_LockGuard surf_lock;
    void *record = nullptr;
    const gdx_plane *plane = nullptr;
    db_ptr plane_handle = surface;
    if (type == GDX_PLANE) {
        if (int status = surf_lock.Lock(0, surface, &record))
            return status;
        plane = static_cast<const gdx_plane *>(record);
        // Written as a negated test so that a NaN in either field is turned away along with
        // negative values.
        if (!(plane->u_parm >= 0.0 && plane->v_parm >= 0.0))
            return surf_lock.Release(GDX_NOPLANE);
    } else if (type == GDX_RECT_TRIM_SURF) {
        if (int status = surf_lock.Lock(0, surface, &record))
            return status;
        // The base handle is taken out while the trimmed surface is still locked, since the same
        // guard and record pointer are then reused for the base plane.
        plane_handle = static_cast<const gdx_rect_trim_surf *>(record)->surface;
        if (int status = surf_lock.Release(0))
            return status;
        // Only one level is unwrapped: a trimmed surface whose base is itself trimmed is refused.
        if (gdx_TypeCode(mda_GetEntityTF(plane_handle)) != GDX_PLANE)
            return GDX_NOPLANE;
        if (int status = surf_lock.Lock(0, plane_handle, &record))
            return status;
        plane = static_cast<const gdx_plane *>(record);
    } else if (type == GDX_NURB_SURF && gdx_TypeCode(mda_GetEntityTF(parm_curve)) == GDX_NURB_CURVE) {
        if (int status = surf_lock.Lock(0, surface, &record))
            return status;
        mda_LockGuard parm_lock;
        void *parm = nullptr;
        if (int status = parm_lock.Lock(0, parm_curve, &parm))
            return surf_lock.Release(status);
        // The bilinear case is finished entirely by this call, including the write to out, so none
        // of the plane steps below apply to it.
        const int status = gdx__ParmCurveToModelOnBilinear(flags, model, static_cast<const gdx_nurb_curve *>(parm),
                                                           static_cast<const gdx_nurb_surf *>(record), out);
        return surf_lock.Release(parm_lock.Release(status));
    } else {
        return GDX_NOPLANE;
    }
    // The surface's own affine map S(u, v) = O + (u - u0) Su + (v - v0) Sv, which also
    // covers a trimmed plane whose senses run against the base.
    gdx_SurfRange range;
    if (int status = gdx_GetSurfaceRange(0, surface, range))
        return surf_lock.Release(status);
    double d[2 * GDX_SURF_STRIDE][3];
    // One evaluation at the low corner of the range is enough, because the first derivatives of an
    // affine map are the same everywhere. The surface itself is evaluated, not the base plane, so
    // the vectors belong to its own parameters.
    if (int status = gdx_EvalSurfDerivs(0, surface, range[0], range[2], 1, d))
        return surf_lock.Release(status);
    const double *O = d[0], *Su = d[gdx_SurfIndex(1, 0)], *Sv = d[gdx_SurfIndex(0, 1)];
    const double mspt = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const double lu = norm(Su), lv = norm(Sv);
    const double dot = Su[0] * Sv[0] + Su[1] * Sv[1] + Su[2] * Sv[2];
    // True when the two derivatives are equally long and perpendicular, so that the map only
    // scales and turns shapes. Lengths 2 and 2 take a unit circle to a circle of radius 2, while 2
    // and 1 take it to an ellipse.
    const bool conformal = lu > 0.0 && lv > 0.0 && std::fabs(1.0 - lu / lv) <= mspt &&
                           std::fabs(dot) / (lu * lv) <= gdx__Tol(&gdx_TolRecord::ANGLE_TOL);
    // The absolute value accepts an axis along either +Z or -Z; the centre must also lie at height
    // zero.
    const bool xy = std::fabs(1.0 - std::fabs(plane->axis_vec[2])) <= gdx__Tol(&gdx_TolRecord::NORMAL_MAG_TOL) &&
                    std::fabs(plane->center[2]) <= mspt;
    double axis[3] = {plane->axis_vec[0], plane->axis_vec[1], plane->axis_vec[2]};
    db_ptr origin = MDA_NULL_PTR;
    // For a trimmed surface this asks the base plane, not the trimmed surface, for the origin that
    // the new curve will carry.
    if (int status = mda_GetOrigPtr(0, plane_handle, &origin))
        return surf_lock.Release(status);

    mda_LockGuard parm_lock;
    const gdx_nurb_curve *src = nullptr;
    gdx_nurb_curve *owned = nullptr;
    if (int status = nurb_parm(parm_curve, model, parm_lock, &src, &owned))
        return surf_lock.Release(status);
    gdx_nurb_curve *curve = nullptr;
    // The copy becomes the result, so neither a locked source record nor a conversion is altered
    // by the mapping.
    int status = gdx__CopyNurbCurveRecord(0, model, src, &curve);
    // The conversion is freed whether or not the copy succeeded, and the parameter curve's lock is
    // given up only now that src has been read.
    if (owned)
        mda_FreeMem(0, owned);
    status = parm_lock.Release(status);
    if (status != 0)
        return surf_lock.Release(status);
    for (int i = 0; i < curve->num_of_ctrl_pts; ++i) {
        double *c = curve->ctrl_pts + 4 * i;
        const double w = curve->rational ? c[3] : 1.0;
        // Offsets are measured from the corner where O was evaluated. With c[0] = 6, w = 2 and
        // range[0] = 1, u is 3 and du is 2.
        const double du = c[0] / w - range[0], dv = c[1] / w - range[2];
        for (int k = 0; k < 3; ++k)
            c[k] = (O[k] + du * Su[k] + dv * Sv[k]) * w;
        if (!curve->rational)
            c[3] = 1.0;
    }
    curve->planar = 1;
    // A circular arc keeps its type only under a conformal map; otherwise its image is an arc of
    // an ellipse.
    if (curve->type == GDX_NURB_CIRCULAR_ARC && !conformal)
        curve->type = GDX_NURB_ELLIPTIC_ARC;
    curve->xy_planar = xy ? 1 : 0;
    for (int k = 0; k < 3; ++k)
        curve->plane_normal[k] = xy ? (k == 2 ? 1.0 : 0.0) : axis[k];
    // Set before the curve is stored, so both forms of out carry the origin.
    mda_SetOrigPtr(1, curve, origin);
    if (flags & GDX_STORE) {
        db_ptr handle = MDA_NULL_PTR;
        if (int rc = mda_AddEntity(MDA_ADD_BACKPTRS, curve, &handle)) {
            mda_FreeMem(0, curve);
            return surf_lock.Release(rc);
        }
        *static_cast<db_ptr *>(out) = handle;
    } else {
        *static_cast<gdx_nurb_curve **>(out) = curve;
    }
    return surf_lock.Release(0);
}
