// mda_DbgCountLocked - the number of live entities of a model that are locked.
#include "mda_dbg_private.h"

int mda_DbgCountLocked(int /*flags*/, int model)
{
    const mda_Model *m = mda__DbgOpenModel(model);
    if (!m)
        return 0;
    int count = 0;
    for (int32_t number = 1; number < m->next_number; ++number)
        if (mda__DbgIsLive(m, number) && (mda__Entry(m, number)->status & MDA_RWLOCK))
            ++count;
    return count;
}
