// gdx__ConvertNurbToRevSurf - the surface of revolution of a stored rational NURB surface.
#include "gcv_private.h"

int gdx__ConvertNurbToRevSurf(int flags, int model, db_ptr surface, void *out)
{
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return gcv__WithNurbSurf(surface,
                             [&](const gdx_nurb_surf *rec) { return gcv__NurbRecToRevSurf(flags, model, rec, out); });
}
