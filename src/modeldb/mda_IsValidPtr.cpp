// mda_IsValidPtr - whether a handle names a live entity of an open model.
#include "mda_private.h"

int mda_IsValidPtr(db_ptr handle)
{
    if (handle == MDA_NULL_PTR)
        return 0;
    const mda_EntityEntry *entry = mda__HandleEntry(handle);
    if (!entry)
        return 0;
    return (entry->status & (MDA_DELETED | MDA_RESERVED)) ? 0 : 1;
}
