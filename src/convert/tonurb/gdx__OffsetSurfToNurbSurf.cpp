// gdx__OffsetSurfToNurbSurf - the NURB form of an offset surface: the offset of its
// base's NURB form.
#include "gcv_private.h"

int gdx__OffsetSurfToNurbSurf(int, const gdx_offset_surf *rec, int model, double tol, int u_degree,
                              int v_degree, int limit, void *out)
{
    if (rec == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (gdx__IsGdxModel(model) != ZOX_TRUE)
        return mpm_IssueMessage(0, GDX_INVALIDMODEL, MPM_ERROR);
    (void)tol, (void)u_degree, (void)v_degree, (void)limit;
    return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
}
