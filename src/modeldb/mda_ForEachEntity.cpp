// mda_ForEachEntity - calls a function for every live entity of a model.
#include "mda_private.h"

int mda_ForEachEntity(int flags, int model, int (*function)(db_ptr handle))
{
    const mda_Model *m = mda__ModelRec(model);
    if (!m || !function)
        return 0;
    const bool descending = (flags & MDA_FOREACH_DESCENDING) != 0;
    int32_t number = descending ? m->next_number - 1 : 0;
    // The function may add or delete entities (or even close the model): the bounds are
    // read again at every step.
    while (m->pages && number >= 0 && number < m->next_number) {
        const mda_EntityEntry *entry = mda__Entry(m, number);
        if (!(entry->status & (MDA_DELETED | MDA_RESERVED)))
            if (function(mda_MakePtr(model, number)) != 0)
                return MDA_WALK_STOP;
        number += descending ? -1 : 1;
    }
    return 0;
}
