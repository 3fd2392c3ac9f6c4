// gdx_GetSurfaceRange - the parameter ranges of a surface entity.
#include "gdx.h"
#include "mda_lock.h"

int gdx_GetSurfaceRange(int flags, db_ptr surface, gdx_SurfRange out)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, surface, &record))
        return status;
    return lock.Release(gdx__SurfaceRangeByType(flags, record, out));
}
