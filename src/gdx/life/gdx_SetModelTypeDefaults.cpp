// gdx_SetModelTypeDefaults - writes the GDX model type into a model-creation record.
#include <cstring>

#include "gdx_private.h"
#include "zox.h"

int gdx_SetModelTypeDefaults(int /*flags*/, mda_ModelParms *parms)
{
    if (!parms)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    std::memset(parms->name, 0, sizeof parms->name);
    std::memcpy(parms->name, "GDX", 3);
    // Null until gdx_Init has run; the model database then refuses the open.
    parms->ddf = gdx_ModelDDF;
    parms->keep_backptrs = ZOX_TRUE;
    parms->open_cb = gdx__ModelOpened;
    parms->close_cb = gdx__ModelClosing;
    parms->after_restore_cb = gdx__ModelRestored;
    parms->user_words[0] = 0;
    parms->set_current_cb = nullptr;
    return 0;
}
