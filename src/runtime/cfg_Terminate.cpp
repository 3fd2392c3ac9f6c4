// cfg_Terminate.cpp - closes the configuration models at library stop.
#include "cfg_private.h"

#include <cstdarg>
#include "mpm.h"
#include "olm.h"

olm_List *cfg_ModelList = nullptr;

int cfg__SyntaxError(int /*flags*/, int32_t code, ...)
{
    if (code == 0)
        return CFG_NO_CODE;
    va_list args;
    va_start(args, code);
    mpm_PrintMessage(MPM_OPTIONS | MPM_DISCARD_AFTER | MPM_NO_HEADER, code, MPM_ERROR, MPM_TAG_ARGS, &args);
    va_end(args);
    return code;
}

int cfg__ReleaseModel(int /*flags*/, int /*model*/)
{
    // TODO(model database): once models can be looked up, check that the model is open
    // (else CFG_INVALID_MODEL), take the tree of locked entities from its user-data word
    // (else CFG__MOD_UDATA_ERROR), unlock every entity of it with mda_Unlock (failure:
    // CFG_UNLOCK_ERROR with the handle, as a long) and delete the tree with otm_Delete
    // (failure: CFG__DELETET_ERROR). Until then no model can be shown to be valid.
    return mpm_IssueMessage(0, CFG_INVALID_MODEL, MPM_ERROR);
}

int cfg_Terminate(int /*flags*/)
{
    if (cfg_ModelList == nullptr)
        return 0;
    int status = 0;
    while (const void *data = olm_Cycle(0, cfg_ModelList)) {
        const int model = *static_cast<const int32_t *>(data);
        int rc = cfg__ReleaseModel(0, model);
        if (rc == 0) {
            // TODO(model database): rc = mda_CloseModel(0, model);
        }
        if (rc != 0 && status == 0)
            status = rc;
    }
    if (olm_Delete(0, cfg_ModelList) != 0) {
        const int rc = cfg__SyntaxError(0, CFG__DELETEL_ERROR);
        if (status == 0)
            status = rc;
    }
    cfg_ModelList = nullptr;
    return status;
}
