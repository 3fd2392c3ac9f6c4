// gdx__ApproxOffRevSurfIsoCurve - one iso curve of an offset rev surface. Its lines come
// from the planar offset of the generating curve, which this build cannot approximate yet.
#include "gdx_approx_private.h"
#include "gdx_iso_private.h"

int gdx__ApproxOffRevSurfIsoCurve(int, const gdx_rev_surf *, double, int, double, double, double)
{
    if (gdx_ApproxWorkspaceStack == nullptr)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
}
