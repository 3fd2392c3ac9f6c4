// gdx__ApproxOffsetOfOffsetCurve - the offset of an offset curve: its base offset once by
// the summed distance.
#include <algorithm>
#include <cmath>

#include "gdx_approx_private.h"
#include "mda_lock.h"
#include "mth.h"

int gdx__ApproxOffsetOfOffsetCurve(int flags, const gdx_offset_curve *rec, const double normal[3], double distance,
                                   double t0, double t1)
{
    if (!gdx_ApproxWorkspaceStack)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    double inner[3];
    if (mth_Normalize(3, rec->plane_normal, inner) != 0 || !std::isfinite(rec->off_distance))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // The inner offset moves to the outer normal's side when both normals agree, to the
    // other side when they are opposed.
    const double total = distance + (mth_Dot(3, normal, inner) < 0.0 ? -rec->off_distance : rec->off_distance);
    // The offset shares its base's parameter: the range is clipped to the inner one.
    const double lo = std::max(t0, std::min(rec->t0, rec->t1)), hi = std::min(t1, std::max(rec->t0, rec->t1));
    if (!(lo <= hi))
        return mpm_IssueMessage(0, GDX_PARMOUTOFRANGE, MPM_ERROR);
    void *base = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, rec->curve, &base))
        return status;
    return lock.Release(gdx__ApproxOffsetCurve(flags, base, normal, total, lo, hi));
}
