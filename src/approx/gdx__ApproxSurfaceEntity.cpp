// gdx__ApproxSurfaceEntity - approximates a stored surface into the current workspace.
#include "gdx_approx_private.h"

int gdx__ApproxSurfaceEntity(int flags, db_ptr surface)
{
    void *record = nullptr;
    if (const int status = mda_Lock(0, surface, &record))
        return status;
    const int status = gdx__ApproxSurface(flags, record);
    const int unlocked = mda_Unlock(0, surface);
    return status != 0 ? status : unlocked;
}
