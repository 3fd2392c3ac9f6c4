// CZolQaImpl::init - starts the library core and the geometry module and opens the one
// GDX model of the interface object.
#include "zolqa_private.h"
#include "zox.h"

namespace {

// Opens a GDX model and makes it current: 0 with *model its number, or the opening's
// status with *model -1 (a slot that the opening took before failing is closed again).
int open_model(int32_t *model)
{
    mda_ModelParms parms;
    mda_InitModelParms(0, &parms);
    gdx_SetModelTypeDefaults(0, &parms);
    int number = 0;
    const int status = mda_OpenModel(0, &parms, &number);
    if (status != 0) {
        if (number >= 1)
            mda_CloseModel(0, number);
        *model = -1;
        return status;
    }
    *model = number;
    return 0;
}

} // namespace

int CZolQaImpl::init()
{
    zolqa_HostPrint("In CZolQa::init\n");
    // Started already: the one model is kept (opened again only when the first opening
    // failed), and the library is not started a second time.
    if (initialised)
        return model != -1 ? 0 : open_model(&model);
    model = -1;
    if (const int status = zox_Init(0))
        return status;
    if (const int status = gdx_Init(0)) {
        zox_Terminate(0);
        return status;
    }
    initialised = 1;
    return open_model(&model);
}
