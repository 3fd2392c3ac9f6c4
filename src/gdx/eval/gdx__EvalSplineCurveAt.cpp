// gdx__EvalSplineCurveAt - the point and derivatives of a spline curve at a raw
// parameter, without the range check.
#include <cstring>

#include "gdx_eval_private.h"

int gdx__EvalSplineCurveAt(int flags, const gdx_spline_curve *rec, double t, int n, gdx_CurveDerivs out)
{
    if (rec == nullptr || out == nullptr || n < 0)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int deg = rec->degree;
    if (deg > GDX_MAX_DEG)
        return mpm_IssueMessage(0, GDX_MAXDEGEXCEEDED, MPM_ERROR, GDX_MAX_DEG);
    const int nsegs = rec->nsegs;
    const double *bp = rec->t;
    if (deg < 0 || rec->order != deg + 1 || nsegs < 1 || bp == nullptr || rec->xyz_coefs == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

    int seg;
    double s;
    if (bp[0] < t && t < bp[nsegs]) {
        seg = gdx__FindBreakpoint(flags, nsegs + 1, bp, t);
        s = seg >= 0 ? t - bp[seg] : 0.0;
    } else if (t == bp[0]) {
        seg = 0;
        s = 0.0;
    } else if (t == bp[nsegs]) {
        seg = nsegs - 1;
        s = t - bp[nsegs - 1];
    } else {
        // Outside the breakpoints: moved by one period towards them.
        const double period = bp[nsegs] - bp[0];
        t += t < bp[0] ? period : -period;
        seg = gdx__FindBreakpoint(flags, nsegs + 1, bp, t);
        s = seg >= 0 ? t - bp[seg] : 0.0;
    }
    if (seg < 0) {
        // More than one period away (or breakpoints that hold no interval).
        std::memset(out, 0, sizeof(double[3]) * static_cast<std::size_t>(n + 1));
        return mpm_IssueMessage(0, GDX_PARMOUTOFRANGE, MPM_ERROR);
    }

    const double *row = rec->xyz_coefs[seg];
    const int order = deg + 1;
    double coef[GDX_MAX_DEG + 1][3];
    for (int k = 0; k <= deg; ++k) {
        coef[k][0] = row[k];
        coef[k][1] = row[order + k];
        coef[k][2] = row[2 * order + k];
    }
    // Derivatives above the degree come back zero.
    return gdx__EvalSplineSegment(coef, deg, s, n, out);
}
