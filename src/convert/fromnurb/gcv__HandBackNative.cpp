// gcv__HandBackNative - hands back a native surface record made from a NURB surface once
// it is found to reproduce the NURB surface.
#include "gcv_private.h"

int gcv__HandBackNative(int flags, const gdx_nurb_surf *nurb, int model, gcv__Record<void> &native,
                        const db_ptr *curves, int count, int not_form, void *out)
{
    bool same = false;
    int status = gcv__NativeReproducesNurb(nurb, native.get(), model, &same);
    if (status == 0 && !same)
        status = gcv__NurbNotForm(flags, not_form);
    if (status == 0)
        status = gcv__HandBack(flags, native, nurb->header.origin, out);
    if (status != 0)
        for (int k = 0; k < count; ++k)
            gdx_DeleteEntityTree(0, curves[k]);
    return status;
}
