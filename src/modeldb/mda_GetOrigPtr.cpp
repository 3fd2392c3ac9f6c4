// mda_GetOrigPtr - the origin handle of a stored entity.
#include "mda.h"

int mda_GetOrigPtr(int /*flags*/, db_ptr handle, db_ptr *origin)
{
    if (origin)
        *origin = MDA_NULL_PTR;
    void *record = nullptr;
    if (const int status = mda_Lock(0, handle, &record))
        return status;
    if (origin)
        *origin = static_cast<const mda_EntityHeader *>(record)->origin;
    return mda_Unlock(0, handle);
}
