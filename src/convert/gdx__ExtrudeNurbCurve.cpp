// gdx__ExtrudeNurbCurve - the NURB surface of extrusion of a NURB curve by a vector, the
// curve along u or v, with the curve's origin.
#include "gcv_private.h"

int gdx__ExtrudeNurbCurve(int flags, int model, const double vector[3], const gdx_nurb_curve *curve, void *out)
{
    if (curve == nullptr || vector == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gcv__Record<void> record;
    if (const int status = gcv__ExtrudeNurb(model, vector, curve, (flags & GDX_CONV_EXT_GEN_ALONG_V) != 0, record))
        return status;
    if (const int status = mda_SetOrigPtr(1, record.get(), curve->header.origin))
        return status;
    return gcv__StoreOrHandBack(flags, record, out);
}
