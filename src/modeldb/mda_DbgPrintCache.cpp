// mda_DbgPrintCache - the occupied entries of a model's entity cache.
#include "mda_dbg_private.h"

// Scans the cache slots in index order, hands each one that holds an entity number to
// mda_DbgPrintEntry, and closes with the used slots against the cache size.
int mda_DbgPrintCache(int flags, int model)
{
    if (model == 0)
        return 0;
    const mda_Model *m = mda__DbgOpenModel(model);
    if (!m)
        return mda__DbgReport(MDA_INVALID_MODEL, MPM_ERROR);
    FILE *out = mda__DbgOut();
    int in_use = 0;
    for (int32_t i = 0; i < m->cache_size; ++i) {
        const int32_t number = m->cache[i].number;
        if (number == 0)
            continue;
        ++in_use;
        std::fprintf(out, "Cache Entry %d, db_ptr #%d:%ld\n", static_cast<int>(i), model, static_cast<long>(number));
        // A failing entry ends the listing here, so the closing totals are not printed.
        if (const int status = mda_DbgPrintEntry(flags, mda_MakePtr(model, number)))
            return status;
    }
    std::fprintf(out, "\n\nCache size = %d entries, %d in use\n", static_cast<int>(m->cache_size), in_use);
    return 0;
}
