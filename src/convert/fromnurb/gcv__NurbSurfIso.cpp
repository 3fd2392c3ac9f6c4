// gcv__NurbSurfIso - an unstored iso curve of a NURB surface record.
#include "gcv_private.h"

int gcv__NurbSurfIso(int flags, const gdx_nurb_surf *rec, int model, double t, gcv__Record<gdx_nurb_curve> &iso)
{
    gdx_nurb_curve *curve = nullptr;
    if (const int status = gdx_NurbSurfIsoCurve(flags & GDX_ISO_FIXED_U, rec, model, t, &curve))
        return status;
    iso.reset(curve);
    return 0;
}
