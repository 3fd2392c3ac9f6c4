// gdx__ApproxCurveEntity - approximates a stored curve into the current workspace and
// closes the chain it wrote.
#include "gdx_approx_private.h"
#include "mda_lock.h"

int gdx__ApproxCurveEntity(int flags, db_ptr curve)
{
    if (!gdx_ApproxWorkspaceStack)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, curve, &record))
        return status;
    int status = gdx__ApproxCurve(flags, record);
    status = lock.Release(status);
    // The chain is closed also after a failure, so that the points written stay one chain.
    const int closed = gdx__ApproxEndChain();
    return status ? status : closed;
}
