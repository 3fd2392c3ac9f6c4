// gdx__SplineCurveBreaks - the break parameters of a spline curve, those of its exact NURB
// form.
#include "gcv.h"
#include "gdx_props_private.h"

int gdx__SplineCurveBreaks(int, const gdx_spline_curve *rec, double tol, double **parms, int *count)
{
    *parms = nullptr;
    *count = 0;
    if (rec == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (rec->nsegs <= 0)
        return 0;
    // The breaks of its exact NURB form, which lives in memory only.
    gdx_nurb_curve *nurb = nullptr;
    if (int status = gdx__ParmSplToNurbCurve(0, mda_PtrModel(rec->header.self), rec, tol, &nurb))
        return status;
    const int status = gdx__NurbCurveBreakParms(0, nurb, tol, parms, count);
    mda_FreeMem(0, nurb);
    return status;
}
