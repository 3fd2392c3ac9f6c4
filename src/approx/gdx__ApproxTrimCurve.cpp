// gdx__ApproxTrimCurve - the linear approximation of the piece t0..t1 of a base curve.
#include "gdx_approx_private.h"

int gdx__ApproxTrimCurve(int /*flags*/, const void * /*base*/, int /*sense*/, double /*t0*/, double /*t1*/)
{
    if (!gdx_ApproxWorkspaceStack)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    // The piece is made by the trim-curve conversion, which this build does not have yet.
    return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
}
