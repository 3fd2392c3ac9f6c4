// gdx__TorusToNurbSurf - the rational NURB torus: the meridian circle revolved once
// about the axis.
#include "gcv_private.h"

namespace {
constexpr double kQ12[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
} // namespace

int gdx__TorusToNurbSurf(int flags, const double centre[3], const double axis[3], const double ref[3],
                         double maj_radius, double min_radius, int model, void *out)
{
    if (centre == nullptr || axis == nullptr || ref == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // The meridian is only a working curve: its holder keeps it through the revolution, on the
    // failing paths as well.
    gcv__Record<void> curve_record;
    if (const int status = gcv__NewNurbRecord(model, 2, 9, curve_record))
        return status;
    auto *meridian = static_cast<gdx_nurb_curve *>(curve_record.get());
    meridian->type = GDX_NURB_CIRCULAR_ARC;
    meridian->bounds[0] = 0.0;
    meridian->bounds[1] = 1.0;
    meridian->closed = 1;
    meridian->rational = 1;
    std::copy(kQ12, kQ12 + 12, meridian->knots);
    // The circle's plane is spanned by ref and axis. For perpendicular unit vectors, n cross ref
    // gives axis back, so the meridian starts at its outermost point and turns towards the axis
    // direction. With radii 5 and 1 it begins 6 from the centre along ref.
    double n[3], M[3];
    mth_Cross(ref, axis, n);
    mth_Normalize(3, n, n);
    for (int c = 0; c < 3; ++c)
        M[c] = centre[c] + maj_radius * ref[c];
    gdx__NurbCircleCtrlPts(M, n, ref, min_radius, reinterpret_cast<double(*)[4]>(meridian->ctrl_pts));
    // Reversing the axis reverses the sense of the full turn, and with it the orientation of the
    // surface, so this sign must not be dropped.
    const double down[3] = {-axis[0], -axis[1], -axis[2]};
    void *result = nullptr;
    db_ptr handle = MDA_NULL_PTR;
    // The revolution writes a handle when storing and a record pointer otherwise, so the slot must
    // be chosen by the same flag that is passed on to it.
    void *slot = (flags & GDX_CONV_STORE) ? static_cast<void *>(&handle) : static_cast<void *>(&result);
    if (const int status = gdx__RevolveNurbCurve(flags & ~GDX_CONV_REV_GEN_ALONG_V, model, centre, down, meridian, 0.0, 6.283185307179586, slot))
        return status == GDX_BADDATA ? mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR) : status;
    if (flags & GDX_CONV_STORE) {
        void *stored = nullptr;
        mda_LockGuard lock;
        // The revolution does not know it made a torus, so the type is set afterwards. A stored
        // surface has to be locked for this; if that or the release fails, the new entity is
        // deleted and out is left untouched.
        int status = lock.Lock(0x2, handle, &stored);
        if (status == 0) {
            static_cast<gdx_nurb_surf *>(stored)->type = GDX_NSURF_TORUS;
            status = lock.Release(0, 1);
        }
        if (status != 0) {
            gdx_DeleteEntityTree(0, handle);
            return status;
        }
        *static_cast<db_ptr *>(out) = handle;
        return 0;
    }
    // Without storing, the record is still in memory and can be changed directly before its
    // pointer goes to the caller.
    static_cast<gdx_nurb_surf *>(result)->type = GDX_NSURF_TORUS;
    *static_cast<void **>(out) = result;
    return 0;
}
