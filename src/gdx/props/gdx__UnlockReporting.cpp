// gdx__UnlockReporting - unlocks an entity on the way out of a query and reports a failed
// unlock as a cleanup error, as the lock guard does.
#include "gdx_props_private.h"
#include "mda_lock.h"

int gdx__UnlockReporting(db_ptr handle, int status, const char *source, int line)
{
    if (mda_Unlock(0, handle) != 0)
        return mda_CleanupError(source, line);
    return status;
}
