// gdx_IsSurfaceClosed - whether a surface entity is closed in u and in v.
#include "gdx.h"

int gdx_IsSurfaceClosed(int flags, db_ptr surface, int *u_closed, int *v_closed)
{
    void *record = nullptr;
    if (int status = mda_Lock(0, surface, &record))
        return status;
    const int status = gdx__SurfaceClosedByType(flags, record, u_closed, v_closed);
    mda_Unlock(0, surface);
    return status;
}
