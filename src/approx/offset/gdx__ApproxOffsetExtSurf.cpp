// gdx__ApproxOffsetExtSurf - the iso-line net of an offset ext surface. Its lines come
// from the planar offset of the generating curve, which this build cannot approximate yet.
#include "gdx_approx_private.h"

int gdx__ApproxOffsetExtSurf(int, const gdx_ext_surf *, double)
{
    if (gdx_ApproxWorkspaceStack == nullptr)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
}
