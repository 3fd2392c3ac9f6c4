// mda_AllocEntityMem - a new record of an entity type for a model, not yet numbered.
#include "mda_private.h"
#include "mpm.h"

int mda_AllocEntityMem(int /*flags*/, int model, TF tf, void **record)
{
    if (!record)
        return mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
    return mda__AllocEntityRecord(model, tf, record);
}
