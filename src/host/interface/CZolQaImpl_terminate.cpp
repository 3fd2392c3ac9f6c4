// CZolQaImpl::terminate - closes the model and stops the geometry module and the core.
#include "zolqa_private.h"
#include "zox.h"

void CZolQaImpl::terminate()
{
    zolqa_HostPrint("In CZolQa::terminate\n");
    if (!initialised)
        return;
    initialised = 0;
    if (model != -1)
        mda_CloseModel(0, model);
    model = -1;
    gdx_Terminate(0);
    zox_Terminate(0);
    zolqa_HostPrint("End CZolQa::terminate\n");
}
