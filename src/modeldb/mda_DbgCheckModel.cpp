// mda_DbgCheckModel - mda_DbgCheckEntity for every live entity of a model.
#include "mda_dbg_private.h"

// Walks the entity numbers from 1 to below next_number, skipping those that are not live, and
// carries on after a failing entity so that one call covers the whole model.
int mda_DbgCheckModel(int /*flags*/, int model)
{
    if (model == 0)
        return 0;
    const mda_Model *m = mda__DbgOpenModel(model);
    if (!m)
        return mda__DbgReport(MDA_INVALID_MODEL, MPM_ERROR);
    int result = 0;
    for (int32_t number = 1; number < m->next_number; ++number) {
        if (!mda__DbgIsLive(m, number))
            continue;
        const int status = mda_DbgCheckEntity(mda_MakePtr(model, number));
        // Only the first nonzero status is kept for the caller.
        if (status != 0 && result == 0)
            result = status;
    }
    return result;
}
