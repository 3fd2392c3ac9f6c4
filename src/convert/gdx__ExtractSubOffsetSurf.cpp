// gdx__ExtractSubOffsetSurf - the piece of an offset surface: one offset, by the summed
// distance of a chain of offsets, of the piece of the first base that is no offset.
#include "gcr.h"
#include "gcv_private.h"

int gdx__ExtractSubOffsetSurf(int flags, db_ptr surface, int model, double u0, double u1, double v0, double v1,
                              double tol, int *reparametrized, db_ptr *result)
{
    if (reparametrized != nullptr)
        *reparametrized = 1;
    gcv__SubSurfaceCall call("gdx__ExtractSubOffsetSurf", 226, result);
    void *record = nullptr;
    if (int status = call.Lock(surface, &record))
        return status;
    const auto *rec = static_cast<const gdx_offset_surf *>(record);
    const db_ptr origin = rec->header.origin;
    double distance = rec->off_distance;
    db_ptr base = rec->surface;
    // Offsets of offsets add up; the chain is bounded by the model's entity count, and a
    // chain that comes back to the surface is refused.
    for (int depth = 0; gdx_TypeCode(mda_GetEntityTF(base)) == GDX_OFFSET_SURF; ++depth) {
        if (base == surface || depth > (1 << 20))
            return call.Finish(mpm_IssueMessage(0, GDX_BADDATA2, MPM_ERROR, surface), flags, MDA_NULL_PTR);
        void *inner = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, base, &inner))
            return call.Finish(status, flags, MDA_NULL_PTR);
        distance += static_cast<const gdx_offset_surf *>(inner)->off_distance;
        base = static_cast<const gdx_offset_surf *>(inner)->surface;
        if (int status = lock.Release(0, 0, "gdx__ExtractSubOffsetSurf", 226))
            return call.Finish(status, flags, MDA_NULL_PTR);
    }
    int status = 0;
    db_ptr piece = MDA_NULL_PTR;
    switch (gdx_TypeCode(mda_GetEntityTF(base))) {
    case GDX_NURB_SURF:
    case GDX_SPLINE_SURF:
    case GDX_RULED_SURF:
    case GDX_REV_SURF:
    case GDX_EXT_SURF:
    case GDX_PLANE:
    case GDX_CYLINDER:
    case GDX_CONE:
    case GDX_SPHERE:
    case GDX_TORUS:
        status = gdx__ExtractSubSurface(0, base, model, u0, u1, v0, v1, tol, reparametrized, &piece);
        break;
    default: // a rectangular trimmed surface, or no surface
        status = mpm_IssueMessage(0, GDX_BADDATA2, MPM_ERROR, surface);
        break;
    }
    if (status != 0)
        return call.Finish(status, flags, MDA_NULL_PTR);
    call.Temporary(piece);
    db_ptr offset = MDA_NULL_PTR;
    status = gcr_OffsetSurf(0, origin, nullptr, distance, piece, model, &offset);
    return call.Finish(status, flags, offset);
}
