// mda_RefuseRestoredEntity - an after-restore check of a model type refuses one entity
// of the text being read, naming the line of its statement.
#include "mda_private.h"
#include "mpm.h"

int mda_RefuseRestoredEntity(db_ptr entity, const char *detail)
{
    if (const int status = mda__RestoreRefuseEntity(entity, detail ? detail : "is invalid"))
        return status;
    // Outside a read: refused all the same.
    return mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
}
