// gdx__OffsetSurfToNurbSurf - the NURB form of an offset surface: the offset of its
// base's NURB form.
#include "gcv_private.h"

int gdx__OffsetSurfToNurbSurf(int flags, const gdx_offset_surf *rec, int model, double tol, int u_degree,
                              int v_degree, int limit, void *out)
{
    if (rec == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (gdx__IsGdxModel(model) != ZOX_TRUE)
        return mpm_IssueMessage(0, GDX_INVALIDMODEL, MPM_ERROR);
    // The base in NURB form: a stored NURB surface through a private copy (which records
    // the offset surface's origin while the stored base stays as it is), any other base
    // converted with its own degrees.
    gcv__Record<gdx_nurb_surf> base;
    if (gdx_TypeCode(mda_GetEntityTF(rec->surface)) == GDX_NURB_SURF) {
        void *stored = nullptr;
        mda_LockGuard lock;
        if (const int status = lock.Lock(0, rec->surface, &stored))
            return status;
        gdx_nurb_surf *copy = nullptr;
        if (const int status = mda_CopyEntityMem(0, model, static_cast<const gdx_nurb_surf *>(stored), &copy))
            return lock.Release(status);
        base.reset(copy);
        if (const int status = lock.Release(0))
            return status;
    } else {
        gdx_nurb_surf *converted = nullptr;
        if (const int status = gdx__ConvertSurfaceDbToNurbSurf(GDX_CONV_KEEP_BASE_DEGREE, rec->surface, model, tol, 0,
                                                               0, limit, &converted))
            return status;
        base.reset(converted);
    }
    if (const int status = mda_SetOrigPtr(1, base.get(), rec->header.origin))
        return status;
    if (flags & GDX_CONV_KEEP_BASE_DEGREE) {
        u_degree = base->u_degree;
        v_degree = base->v_degree;
    }
    return gdx__OffsetNurbSurf(flags, model, base.get(), rec->off_distance, tol, limit, u_degree, v_degree, out);
}
