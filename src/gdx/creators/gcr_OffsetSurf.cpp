// gcr_OffsetSurf - creates an offset surface: with tolerances, a base that is at least
// tangent-continuous.
#include "gcr_surf_private.h"

// Records an offset distance and a base surface handle in a new GDX_OFFSET_SURF entity. Refusals
// before the allocation return directly, as owned holds nothing yet. The base is validated before
// its continuity is queried, and GCR_SKIP_CHECKS drops both steps.
int gcr_OffsetSurf(int flags, db_ptr source, const gdx_ContTolerances *tolerances, double off_distance, db_ptr base,
                   int model, db_ptr *out)
{
    gcr__Owned owned("gcr_OffsetSurf");
    if (out == nullptr)
        return gcr__Refuse(GCR_NULL_MEMPTR);
    *out = MDA_NULL_PTR;
    if (!(flags & GCR_SKIP_CHECKS)) {
        if (int status = gcr__CheckModel(model))
            return status;
        if (int status = gcr__CheckRef(model, base, gdx_IsSurfaceType))
            return status;
        if (int status = gcr__CheckFinite(1, &off_distance))
            return status;
        // Without tolerances the continuity of the base is not examined. With them, both
        // directions must reach order 1: orders of 2 in u and 0 in v are refused.
        if (tolerances) {
            int u_order = 0, v_order = 0;
            if (int status = gdx_GetSurfContinuity(0, base, tolerances, &u_order, &v_order))
                return status;
            if (u_order < 1 || v_order < 1)
                return gcr__Refuse(GCR_OFF_SURF_CONT);
        }
    }
    if (int status = gcr__AllocRecord(owned, model, GDX_OFFSET_SURF))
        return owned.Fail(status, __LINE__);
    auto *rec = static_cast<gdx_offset_surf *>(owned.record);
    rec->off_distance = off_distance;
    rec->surface = base;
    if (int status = owned.Store(2, source, out))
        return owned.Fail(status, __LINE__);
    return 0;
}
