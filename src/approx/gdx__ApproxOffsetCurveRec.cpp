// gdx__ApproxOffsetCurveRec - the linear approximation of an offset curve record: its
// base offset over the record's range.
#include "gdx_approx_private.h"
#include "mda_lock.h"

int gdx__ApproxOffsetCurveRec(int flags, const gdx_offset_curve *rec)
{
    if (!gdx_ApproxWorkspaceStack)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    void *base = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, rec->curve, &base))
        return status;
    return lock.Release(gdx__ApproxOffsetCurve(flags, base, rec->plane_normal, rec->off_distance, rec->t0, rec->t1));
}
