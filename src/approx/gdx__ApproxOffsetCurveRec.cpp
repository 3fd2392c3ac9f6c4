// gdx__ApproxOffsetCurveRec - the linear approximation of an offset curve record.
#include "gdx_approx_private.h"

int gdx__ApproxOffsetCurveRec(int /*flags*/, const gdx_offset_curve * /*rec*/)
{
    if (!gdx_ApproxWorkspaceStack)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    // Offset curves are approximated by the offset-curve approximator, which this build
    // does not have yet.
    return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
}
