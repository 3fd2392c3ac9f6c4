// gdx_IsSurfaceClosed - whether a surface entity is closed in u and in v.
#include "gdx.h"
#include "mda_lock.h"

int gdx_IsSurfaceClosed(int flags, db_ptr surface, int *u_closed, int *v_closed)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, surface, &record))
        return status;
    return lock.Release(gdx__SurfaceClosedByType(flags, record, u_closed, v_closed));
}
