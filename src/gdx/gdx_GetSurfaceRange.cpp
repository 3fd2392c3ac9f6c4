// gdx_GetSurfaceRange - the parameter ranges of a surface entity.
#include "gdx.h"

int gdx_GetSurfaceRange(int flags, db_ptr surface, gdx_SurfRange out)
{
    void *record = nullptr;
    if (int status = mda_Lock(0, surface, &record))
        return status;
    const int status = gdx__SurfaceRangeByType(flags, record, out);
    mda_Unlock(0, surface);
    return status;
}
