// cfg_Terminate.cpp - closes the configuration models at library stop.
#include "cfg_private.h"

#include <cstdarg>
#include "mda.h"
#include "mpm.h"
#include "olm.h"
#include "otm.h"

// Shuts the configuration models down through this shared list. For each listed model the locked
// entities are released first and the model is closed after that, and the list itself goes last. A
// failing model does not stop the others.
olm_List *cfg_ModelList = nullptr;

int cfg__SyntaxError(int /*flags*/, int32_t code, ...)
{
    if (code == 0)
        return CFG_NO_CODE;
    va_list args;
    va_start(args, code);
    // The argument list is passed by address under MPM_TAG_ARGS, so va_end must wait until the
    // call returns.
    mpm_PrintMessage(MPM_OPTIONS | MPM_DISCARD_AFTER | MPM_NO_HEADER, code, MPM_ERROR, MPM_TAG_ARGS, &args);
    va_end(args);
    return code;
}

int cfg__ReleaseModel(int /*flags*/, int model)
{
    mda_ModelInfo info;
    if (mda_GetModelInfo(model, &info) != 0)
        return mpm_IssueMessage(0, CFG_INVALID_MODEL, MPM_ERROR);
    otm_Tree *tree = static_cast<otm_Tree *>(info.user_data);
    if (tree == nullptr)
        return mpm_IssueMessage(0, CFG__MOD_UDATA_ERROR, MPM_ERROR);
    while (const void *data = otm_Cycle(0, tree)) {
        const db_ptr handle = *static_cast<const db_ptr *>(data);
        if (mda_Unlock(0, handle) != 0) {
            // End the pass so that the tree can be cycled afresh.
            while (otm_Cycle(0, tree) != nullptr) {
            }
            return mpm_IssueMessage(0, CFG_UNLOCK_ERROR, MPM_ERROR, static_cast<long>(handle));
        }
    }
    // The tree holds the handles to unlock, so it is deleted only after the full pass.
    if (otm_Delete(0, tree) != 0)
        return mpm_IssueMessage(0, CFG__DELETET_ERROR, MPM_ERROR);
    return 0;
}

int cfg_Terminate(int /*flags*/)
{
    if (cfg_ModelList == nullptr)
        return 0;
    int status = 0;
    while (const void *data = olm_Cycle(0, cfg_ModelList)) {
        const int model = *static_cast<const int32_t *>(data);
        int rc = cfg__ReleaseModel(0, model);
        // A model whose release failed is not closed.
        if (rc == 0)
            rc = mda_CloseModel(0, model);
        // Only the first failure is kept as the result.
        if (rc != 0 && status == 0)
            status = rc;
    }
    if (olm_Delete(0, cfg_ModelList) != 0) {
        const int rc = cfg__SyntaxError(0, CFG__DELETEL_ERROR);
        if (status == 0)
            status = rc;
    }
    // With the pointer cleared, a second call returns 0 at once.
    cfg_ModelList = nullptr;
    return status;
}
