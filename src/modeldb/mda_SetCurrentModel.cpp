// mda_SetCurrentModel - makes a model and its data definition current.
#include "ddf.h"
#include "mda_private.h"
#include "mpm.h"

// Looks the model up before changing the selection, so an invalid number leaves the previous model
// current.
int mda_SetCurrentModel(int model)
{
    if (model == mda_CurrentModel)
        return 0;
    // Zero deselects, yet leaves the current data definition set.
    if (model == 0) {
        mda_CurrentModel = 0;
        mda_CurrentModelRec = nullptr;
        return 0;
    }
    mda_Model *m = mda__ModelRec(model);
    if (!m)
        return mpm_IssueMessage(0, MDA_INVALID_MODEL, MPM_ERROR);
    mda_CurrentModel = model;
    mda_CurrentModelRec = m;
    ddf_SetCurDDF(m->ddf);
    // Called last, so the callback finds the new model already current.
    if (m->set_current_cb)
        m->set_current_cb(model);
    return 0;
}
