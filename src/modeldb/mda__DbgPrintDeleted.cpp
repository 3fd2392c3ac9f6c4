// mda__DbgPrintDeleted - the line the dumps print for a deleted entity.
#include "fmt.h"
#include "mda_dbg_private.h"

bool mda__DbgPrintDeleted(db_ptr handle)
{
    const mda_EntityEntry *entry = mda__HandleEntry(handle);
    if (!entry || !(entry->status & MDA_DELETED) || mda_PtrNumber(handle) == 0)
        return false;
    fmt_Print(mda__DbgOut(), "Entity %<PTR> (%<PTR2>) has been deleted.\n", handle, handle);
    return true;
}
