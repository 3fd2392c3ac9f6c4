// gdx__UnlockReporting - unlocks an entity on the way out of a query and reports a failed
// unlock as a cleanup error.
#include "gdx_props_private.h"

int gdx__UnlockReporting(db_ptr handle, int status, const char *source, int line)
{
    if (mda_Unlock(0, handle) != 0)
        return mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, source, line);
    return status;
}
