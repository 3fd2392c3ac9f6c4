// mda_DefineModelParm - defines or replaces a named double parameter of a model.
#include <cstring>

#include "mda_private.h"
#include "mpm.h"
#include "otm.h"

mda_ModelParm *mda_DefineModelParm(int model, const char *name, double value)
{
    // The slot may still be opening: the open callback defines the model's parameters.
    mda_Model *m = mda__ModelRec(model);
    if (!m || !m->parms) {
        mpm_IssueMessage(0, MDA_INVALID_MODEL, MPM_ERROR);
        return nullptr;
    }
    // Names have at most 31 characters; a longer one is refused, never cut short (two
    // long names would otherwise share one parameter).
    if (!name || std::strlen(name) >= MDA_PARM_NAME_SIZE) {
        mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
        return nullptr;
    }
    mda_ModelParm parm{};
    std::memcpy(parm.name, name, std::strlen(name) + 1);
    parm.value = value;
    auto *node = static_cast<mda_ModelParm *>(otm_Insert(0, m->parms, &parm));
    if (!node)
        return nullptr;
    node->value = value; // an existing name keeps its node and takes the new value
    return node;
}
