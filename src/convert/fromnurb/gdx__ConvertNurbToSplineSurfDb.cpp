// gdx__ConvertNurbToSplineSurfDb - the spline surface of the patches of a stored NURB
// surface.
#include "gcv_private.h"

int gdx__ConvertNurbToSplineSurfDb(int flags, int model, db_ptr surface, double tol, void *out)
{
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return gcv__WithNurbSurf(
        surface, [&](const gdx_nurb_surf *rec) { return gdx__ConvertNurbToSplineSurf(flags, model, rec, tol, out); });
}
