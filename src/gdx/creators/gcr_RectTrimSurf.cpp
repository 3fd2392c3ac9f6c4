// gcr_RectTrimSurf - creates a rectangular trimmed surface: the bounds inside the
// base's ranges, and on an open base the senses that the bounds imply.
#include <algorithm>
#include <cmath>

#include "gcr_surf_private.h"

namespace {
// On an open direction the sense follows the bounds: a change prints warning once.
void agree_sense(int *sense, double a, double b, mpm_MsgCode warning)
{
    if (a <= b && *sense == 0) {
        *sense = 1;
        mpm_PrintMessage(0, warning, MPM_WARNING);
    } else if (b <= a && *sense != 0) {
        *sense = 0;
        mpm_PrintMessage(0, warning, MPM_WARNING);
    }
}
} // namespace

int gcr_RectTrimSurf(int flags, db_ptr source, int u_sense, int v_sense, double u0, double u1, double v0, double v1,
                     db_ptr base, int model, db_ptr *out)
{
    gcr__Owned owned("gcr_RectTrimSurf");
    if (out == nullptr)
        return gcr__Refuse(GCR_NULL_MEMPTR);
    if (!(flags & GCR_SKIP_CHECKS)) {
        if (int status = gcr__CheckModel(model))
            return status;
        if (int status = gcr__CheckRef(model, base, gdx_IsSurfaceType))
            return status;
        const double bounds[4] = {u0, u1, v0, v1};
        if (int status = gcr__CheckFinite(4, bounds))
            return status;
        gdx_SurfRange range;
        if (int status = gdx_GetSurfaceRange(0, base, range))
            return status;
        // Both bounds of a direction inside the range, whichever of them is the larger.
        if (std::min(u0, u1) < range[0] || std::max(u0, u1) > range[1])
            return gcr__Refuse(GCR_TRIM_SURF_U_PARMS);
        if (std::min(v0, v1) < range[2] || std::max(v0, v1) > range[3])
            return gcr__Refuse(GCR_TRIM_SURF_V_PARMS);
        int u_closed = 0, v_closed = 0;
        if (int status = gdx_IsSurfaceClosed(0, base, &u_closed, &v_closed))
            return status;
        if (!u_closed)
            agree_sense(&u_sense, u0, u1, GCR_TRIM_SURF_U_OPEN_SENSE);
        if (!v_closed)
            agree_sense(&v_sense, v0, v1, GCR_TRIM_SURF_V_OPEN_SENSE);
    }
    if (int status = gcr__AllocRecord(owned, model, GDX_RECT_TRIM_SURF))
        return owned.Fail(status, __LINE__);
    auto *rec = static_cast<gdx_rect_trim_surf *>(owned.record);
    rec->u_sense = static_cast<char>(u_sense);
    rec->v_sense = static_cast<char>(v_sense);
    rec->u0 = u0;
    rec->u1 = u1;
    rec->v0 = v0;
    rec->v1 = v1;
    rec->surface = base;
    if (int status = owned.Store(2, source, out))
        return owned.Fail(status, __LINE__);
    return 0;
}
