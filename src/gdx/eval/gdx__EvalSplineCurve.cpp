// gdx__EvalSplineCurve - the point and derivatives of a spline curve at a parameter
// checked against its breakpoints.
#include "gdx_eval_private.h"

int gdx__EvalSplineCurve(int flags, const gdx_spline_curve *rec, double t, int n, gdx_CurveDerivs out)
{
    if (rec == nullptr || out == nullptr || n < 0 || rec->t == nullptr || rec->nsegs < 1)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double a = rec->t[0];
    const double b = rec->t[rec->nsegs];
    if (int status = gdx__CheckParm(flags, &t, a, b))
        return status;
    if (flags & GDX_NORMALISED)
        t = gdx__NormalisedParm(t, a, b);
    return gdx__EvalSplineCurveAt(flags, rec, t, n, out);
}
