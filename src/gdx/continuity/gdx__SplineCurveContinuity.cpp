// gdx__SplineCurveContinuity - the continuity order of a spline curve at its interior
// breakpoints, with the one-sided evaluation of its segments.
#include "gdx_cont_private.h"
#include "gdx_eval_private.h"

// Finds a spline curve's continuity order by evaluating both sides of its interior breakpoints,
// starting from the degree. The evaluator checks the parameter against the first and last
// breakpoints and maps a normalised one into that range before the segment evaluation; the scan
// uses it with and without GDX_LEFT_U and passes both sides to gdx__ScanJoint.
int gdx__EvalSplineCurveSided(int flags, const gdx_spline_curve *rec, int count, double t, gdx_CurveDerivs out)
{
    if (rec->nsegs < 1 || rec->t == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double t0 = rec->t[0], t1 = rec->t[rec->nsegs];
    if (const int status = gdx__CheckParm(flags, &t, t0, t1))
        return status;
    if (flags & GDX_NORMALISED)
        t = gdx__NormalisedParm(t, t0, t1);
    // The parameter is a real one by now, so the flag is dropped to keep it from being mapped
    // twice.
    return gdx__EvalSplineCurveAt(flags & ~GDX_NORMALISED, rec, t, count, out);
}

int gdx__SplineCurveContinuity(int flags, const gdx_spline_curve *rec, const gdx_ContTolerances *tol, int *order)
{
    if (rec->degree < 0 || rec->degree > GDX_MAX_DEG)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *order = rec->degree;
    const int side = flags & ~(GDX_NORMALISED | GDX_LEFT_U | GDX_LEFT_V);
    double a[GDX_MAX_DEG + 1][3], b[GDX_MAX_DEG + 1][3];
    // Derivatives are asked for only up to the current order, and a negative order ends the scan.
    for (int i = 1; i < rec->nsegs && *order >= 0; ++i) {
        if (const int status = gdx__EvalSplineCurveSided(side, rec, *order, rec->t[i], a))
            return status;
        if (const int status = gdx__EvalSplineCurveSided(side | GDX_LEFT_U, rec, *order, rec->t[i], b))
            return status;
        gdx__ScanJoint(flags, tol, a, b, order);
    }
    return 0;
}
