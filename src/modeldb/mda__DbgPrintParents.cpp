// mda__DbgPrintParents - the closing lines of an entity dump: who references it.
#include <cstdlib>

#include "fmt.h"
#include "mda_dbg_private.h"

int mda__DbgPrintParents(db_ptr handle)
{
    int count = 0;
    db_ptr *parents = nullptr;
    if (const int status = mda_GetParents(0, handle, &count, &parents))
        return status;
    FILE *out = mda__DbgOut();
    fmt_Print(out, "\nEntity is referenced %ld time(s) by:\n", static_cast<long>(count));
    for (int i = 0; i < count; ++i)
        fmt_Print(out, "   %<PTR> (%<PTR2>)\n", parents[i], parents[i]);
    std::free(parents);
    return 0;
}
