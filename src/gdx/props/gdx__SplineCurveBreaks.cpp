// gdx__SplineCurveBreaks - the break parameters of a spline curve, those of its exact NURB
// form.
#include "gdx_props_private.h"

int gdx__SplineCurveBreaks(int, const gdx_spline_curve *rec, double, double **parms, int *count)
{
    *parms = nullptr;
    *count = 0;
    if (rec == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (rec->nsegs <= 0)
        return 0;
    // The exact NURB form of a spline comes from the spline conversion, which this build
    // does not have yet.
    return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
}
