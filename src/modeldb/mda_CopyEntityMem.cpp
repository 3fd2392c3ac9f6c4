// mda_CopyEntityMem - copies a record's memory chain (mda__CopyChain); the copy is a
// record of the target model without a number.
#include "mda_private.h"
#include "mpm.h"

int mda_CopyEntityMem(int /*flags*/, int model, const void *record, void **copy)
{
    if (!copy)
        return mpm_IssueMessage(0, MDA_NULL_MEMPTR, MPM_ERROR);
    *copy = nullptr;
    if (!mda__ModelRec(model))
        return mpm_IssueMessage(0, MDA_INVALID_MODEL, MPM_ERROR);
    MBlock *first = nullptr;
    if (const int status = mda__CheckBlock(record, &first))
        return status;
    if (first->kind != MDA_PLAIN_BLOCK ||
        mda__UserBytes(first) < static_cast<int32_t>(sizeof(mda_EntityHeader)))
        return mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
    void *user = nullptr;
    if (const int status = mda__CopyChain(static_cast<const mda_EntityHeader *>(record)->self, record, &user))
        return status;
    // The header: no number yet, the source's origin.
    auto *header = static_cast<mda_EntityHeader *>(user);
    header->self = mda_MakePtr(model, 0);
    header->origin = static_cast<const mda_EntityHeader *>(record)->origin;
    *copy = user;
    return 0;
}
