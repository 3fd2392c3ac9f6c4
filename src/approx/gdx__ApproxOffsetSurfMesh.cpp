// gdx__ApproxOffsetSurfMesh - the mesh of an offset surface; its parameter lists come
// from the iso curves of offset surfaces, which this library does not approximate yet.
#include "gdx_approx_private.h"

int gdx__ApproxOffsetSurfMesh(int flags, const gdx_offset_surf *rec)
{
    (void)flags;
    (void)rec;
    if (!gdx_ApproxWorkspaceStack)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
}
