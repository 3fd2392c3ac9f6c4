// gdx__ExtrudeToNurbSurf - the NURB surface of extrusion of a NURB curve by a vector,
// the curve along u.
#include "gcv_private.h"

int gdx__ExtrudeToNurbSurf(int flags, int model, const double vector[3], const gdx_nurb_curve *curve, void *out)
{
    if (curve == nullptr || vector == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gcv__Record<void> record;
    if (const int status = gcv__ExtrudeNurb(model, vector, curve, false, record))
        return status;
    return gcv__StoreOrHandBack(flags, record, out);
}
