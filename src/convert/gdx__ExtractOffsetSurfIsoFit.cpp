// gdx__ExtractOffsetSurfIsoFit - the iso curve of an offset surface, a cubic fitted to the
// surface along the iso line over the base's running range.
#include <cfloat>
#include <cmath>

#include "gcv_private.h"

int gdx__ExtractOffsetSurfIsoFit(int flags, const gdx_offset_surf *rec, int model, double value, double tol,
                                 void **result)
{
    if (rec == nullptr || result == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gdx_SurfRange range;
    if (const int status = gdx_GetSurfaceRange(0, rec->surface, range))
        return status;
    const bool along_v = (flags & GDX_CONV_ISO_ALONG_V) != 0;
    const double t0 = along_v ? range[2] : range[0], t1 = along_v ? range[3] : range[1];
    // A fit along an unbounded direction has no curve to approach.
    if (std::fabs(t0) >= FLT_MAX || std::fabs(t1) >= FLT_MAX)
        return mpm_IssueMessage(0, GDX_INVALID_PARM_RANGE, MPM_ERROR, rec->header.self);
    return gcv__FitOffsetSurfIso(flags, rec, model, value, t0, t1, tol, result);
}
