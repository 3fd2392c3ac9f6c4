// mda__FreeBackPtrs - frees a model's back-reference table with every parent list.
#include "mda_backptr_private.h"

// Clears the entries of each allocated page before freeing the table, because mda__FreePagedArray
// releases only the pages and directory, not what the entries own.
int mda__FreeBackPtrs(int /*flags*/, int model)
{
    mda_Model *m = mda__ModelRec(model);
    if (!m || !m->backptrs)
        return 0;
    mda_PagedArray *table = m->backptrs;
    for (int32_t page = 0; page <= table->last_page; ++page) {
        if (!table->pages[page])
            continue;
        auto *entries = reinterpret_cast<mda_BackPtr *>(table->pages[page]);
        for (int32_t i = 0; i < table->per_page; ++i)
            mda__ClearParentEntry(&entries[i]);
    }
    // Detached first, so the model never points at freed memory.
    m->backptrs = nullptr;
    return mda__FreePagedArray(table);
}
