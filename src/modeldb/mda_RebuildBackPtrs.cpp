// mda_RebuildBackPtrs - builds a model's back-reference table (or every open model's)
// anew from the pointer fields of its entities.
#include "mda_backptr_private.h"
#include "mpm.h"

namespace {
int rebuild_status = 0; // the first failure of the model being rebuilt

int record_one(db_ptr handle)
{
    rebuild_status = mda__RecordChildren(0, handle);
    return rebuild_status;
}
} // namespace

int mda_RebuildBackPtrs(int flags, int model)
{
    int first = 0, last = 0;
    if (flags & MDA_ALL_MODELS) {
        first = 1;
        last = MDA_MAX_MODELS;
    } else {
        const mda_Model *m = mda__ModelRec(model);
        if (!m || !m->in_use)
            return mpm_IssueMessage(0, MDA_INVALID_MODEL, MPM_ERROR);
        first = last = model;
    }
    auto open = [](int number) {
        const mda_Model *m = mda__ModelRec(number);
        return m && m->in_use;
    };

    // Every table goes first, so that references between the models rebuilt are kept.
    int result = 0;
    for (int number = first; number <= last; ++number) {
        if (!open(number))
            continue;
        mda_Model *m = mda__ModelRec(number);
        mda__FreeBackPtrs(0, number);
        m->keep_backptrs = 1;
        if (const int status = mda__CreatePagedArray(MDA_PAGED_ZERO, sizeof(mda_BackPtr), &m->backptrs))
            if (result == 0)
                result = status;
    }
    for (int number = first; number <= last; ++number) {
        if (!open(number) || !mda__ModelRec(number)->backptrs)
            continue;
        const int saved = rebuild_status;
        rebuild_status = 0;
        mda_ForEachEntity(0, number, record_one);
        if (rebuild_status != 0 && result == 0)
            result = rebuild_status;
        rebuild_status = saved;
    }
    return result;
}
