// mda_GetModelParm - the value of a named double parameter of a model.
#include <cstring>

#include "mda_private.h"
#include "otm.h"

double mda_GetModelParm(int model, const char *name)
{
    const mda_Model *m = mda__ModelRec(model);
    if (!m)
        return MDA_DEFAULT_PARM;
    if (!name || !m->parms || std::strlen(name) >= MDA_PARM_NAME_SIZE)
        return m->default_parm;
    mda_ModelParm key{};
    std::memcpy(key.name, name, std::strlen(name) + 1);
    const auto *parm = static_cast<const mda_ModelParm *>(otm_Find(OTM_SILENT, m->parms, &key));
    return parm ? parm->value : m->default_parm;
}
