// gdx__ExtractSubSplineCurve - the piece of a spline curve between two parameters, cut
// from its NURB form and turned back into a spline curve.
#include "gcv_private.h"

int gdx__ExtractSubSplineCurve(int flags, const gdx_spline_curve *rec, int model, double s0, double s1, double tol,
                               void *out)
{
    if (rec == nullptr || out == nullptr || rec->nsegs < 1 || rec->t == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double lo = rec->t[0];
    const double hi = rec->t[rec->nsegs];
    if (!gcv__SnapIntoRange(s0, lo, hi) || !gcv__SnapIntoRange(s1, lo, hi) || !(s1 > s0))
        return mpm_IssueMessage(0, GDX_BADSUBPARMS, MPM_ERROR, rec->header.self);
    void *raw = nullptr;
    if (const int status = gdx__ParmSplToNurbCurve(0, model, rec, 0.0, &raw))
        return status;
    gcv__Record<void> nurb(raw);
    void *cut = nullptr;
    if (const int status =
            gdx_ExtractNurbSubCurve(0, model, static_cast<const gdx_nurb_curve *>(raw), s0, s1, tol, &cut))
        return status;
    gcv__Record<void> piece(cut);
    return gdx__NurbToSplineCurve(flags, model, static_cast<const gdx_nurb_curve *>(cut), tol, out);
}
