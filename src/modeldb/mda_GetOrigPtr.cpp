// mda_GetOrigPtr - the origin handle of a stored entity.
#include "mda.h"
#include "mda_lock.h"
#include "mpm.h"
#include "zox.h"

int mda_GetOrigPtr(int /*flags*/, db_ptr handle, db_ptr *origin)
{
    if (origin)
        *origin = MDA_NULL_PTR;
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, handle, &record))
        return status;
    if (origin)
        *origin = static_cast<const mda_EntityHeader *>(record)->origin;
    return lock.Release(0);
}
