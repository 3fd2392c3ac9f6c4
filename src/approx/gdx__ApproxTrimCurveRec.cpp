// gdx__ApproxTrimCurveRec - the linear approximation of a trim curve record: the piece of
// its base between its two parameters.
#include "gdx_approx_private.h"
#include "mda_lock.h"

int gdx__ApproxTrimCurveRec(int flags, const gdx_trim_curve *rec)
{
    if (!gdx_ApproxWorkspaceStack)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    void *base = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, rec->curve, &base))
        return status;
    const int status = gdx__ApproxTrimCurve(flags, base, rec->sense, rec->t0, rec->t1);
    // The base's memory image is dropped, so that the next lock reads it afresh.
    return lock.Release(status, MDA_UNLOCK_INVALID);
}
