// gdx_EvalSurfPoint - the point of a surface entity at (u, v).
#include "gdx.h"
#include "mda_lock.h"

int gdx_EvalSurfPoint(int flags, db_ptr surface, double u, double v, double point[3])
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, surface, &record))
        return status;
    return lock.Release(gdx__EvalSurfPointByType(flags, record, u, v, point));
}
