// gdx__TrimCurveBase - what the parameter maps of a trim curve need of its base: its
// closure and range, and the trim length.
#include "gdx_eval_private.h"

int gdx__TrimCurveBase(const gdx_trim_curve *rec, int *closed, gdx_CurveRange base, double *length)
{
    if (rec == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (int status = gdx_IsCurveClosed(0, rec->curve, closed))
        return status;
    if (int status = gdx_GetCurveRange(0, rec->curve, base))
        return status;
    const double trim[2] = {rec->t0, rec->t1};
    return gdx__BaseToTrimParm(0, rec->t1, *closed, rec->sense, trim, base, length);
}
