// mda__AllocEntityRecord - a zeroed record of an entity type, as an independent memory
// block, with its header filled for the model.
#include "ddf.h"
#include "mda_private.h"
#include "mpm.h"

int mda__AllocEntityRecord(int model, TF tf, void **record)
{
    *record = nullptr;
    const mda_Model *m = mda__ModelRec(model);
    if (!m)
        return mpm_IssueMessage(0, MDA_INVALID_MODEL, MPM_ERROR);
    const int index = ddf_TypeIndex(m->ddf, tf);
    if (index < 0)
        return MDA_UNKNOWN_TYPE;
    const int32_t size = m->ddf->ent_sizes[index];
    if (size < static_cast<int32_t>(sizeof(mda_EntityHeader)))
        return MDA_UNKNOWN_TYPE;
    void *mem = nullptr;
    if (const int status = mda_AllocMem(0, nullptr, size, &mem))
        return status;
    auto *header = static_cast<mda_EntityHeader *>(mem);
    header->tf = tf;
    header->ddf_index = index;
    header->self = mda_MakePtr(model, 0);
    header->origin = mda_MakePtr(model, 0);
    *record = mem;
    return 0;
}
