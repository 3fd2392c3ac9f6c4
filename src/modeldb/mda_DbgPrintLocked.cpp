// mda_DbgPrintLocked - the table entries of a model's locked entities.
#include "mda_dbg_private.h"

// Scans the numbers from 1 up to, but not including, next_number and hands each live entry with
// the RWLOCK bit to mda_DbgPrintEntry, stopping at the first non-zero status.
int mda_DbgPrintLocked(int flags, int model)
{
    if (model == 0)
        return 0;
    const mda_Model *m = mda__DbgOpenModel(model);
    if (!m)
        return mda__DbgReport(MDA_INVALID_MODEL, MPM_ERROR);
    for (int32_t number = 1; number < m->next_number; ++number)
        if (mda__DbgIsLive(m, number) && (mda__Entry(m, number)->status & MDA_RWLOCK))
            if (const int status = mda_DbgPrintEntry(flags, mda_MakePtr(model, number)))
                return status;
    return 0;
}
