// mda_InitModelParms - the defaults of a model-creation record.
#include <cstring>

#include "mda.h"

int mda_InitModelParms(int /*flags*/, mda_ModelParms *parms)
{
    if (!parms)
        return 0;
    std::memset(static_cast<void *>(parms), 0, sizeof *parms);
    parms->page_buffers = MDA_DEFAULT_PAGE_BUFFERS;
    parms->block_size = MDA_DEFAULT_BLOCK_SIZE;
    return 0;
}
