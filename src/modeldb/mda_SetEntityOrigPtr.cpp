// mda_SetEntityOrigPtr - sets the origin handle of a stored entity.
#include "mda.h"

int mda_SetEntityOrigPtr(int flags, db_ptr handle, db_ptr origin)
{
    void *record = nullptr;
    if (const int status = mda_Lock(0, handle, &record))
        return status;
    mda_SetOrigPtr(flags, record, origin);
    return mda_Unlock(MDA_UNLOCK_MODIFIED, handle);
}
