// gdx_EvalSurfDerivs - the point and partial derivatives of a surface entity at (u, v).
#include "gdx.h"
#include "mda_lock.h"

int gdx_EvalSurfDerivs(int flags, db_ptr surface, double u, double v, int order, gdx_SurfDerivs out)
{
    if (out == nullptr || order < 0 || order > GDX_MAX_SURF_ORDER)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, surface, &record))
        return status;
    return lock.Release(gdx__EvalSurfDerivsByType(flags, record, u, v, order, out));
}
