// mda_GetOrigPtr - the origin handle of a stored entity.
#include "mda.h"
#include "mpm.h"
#include "zox.h"

int mda_GetOrigPtr(int /*flags*/, db_ptr handle, db_ptr *origin)
{
    if (origin)
        *origin = MDA_NULL_PTR;
    void *record = nullptr;
    if (const int status = mda_Lock(0, handle, &record))
        return status;
    if (origin)
        *origin = static_cast<const mda_EntityHeader *>(record)->origin;
    if (mda_Unlock(0, handle) != 0)
        return mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, "mda_GetOrigPtr", __LINE__);
    return 0;
}
