// gdx__ApproxParmCurveSegment - points of a parameter-curve segment by halving until each chord is flat.
#include <cmath>

#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_facet_private.h"
#include "mpm.h"

// Halves a stretch of the parameter curve until the flatness test accepts each piece, recursing on
// the first half and looping on the rest. Only the start of each accepted piece is written, so the
// caller must add the final end point. On success *t0 and p0 have moved on to t1 and p1.
int gdx__ApproxParmCurveSegment(int flags, db_ptr surface, db_ptr curve, int accept, double *t0, double t1,
                                const double range[4], double p0[3], const double p1[3])
{
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    const double converge = gdx_Tolerances->CONVERGE_TOL;

    // Set before the test, which returns without writing t_mid when accept is set; the convergence
    // check after the loop still reads it.
    double t_mid = (*t0 + t1) / 2.0;
    for (;;) {
        double s_mid[3];
        const int flat = gdx__ApproxParmSegmentFlat(flags, surface, curve, accept, *t0, t1, range, p0, p1, &t_mid,
                                                    s_mid);
        if (flat || !(std::fabs(t_mid - *t0) > converge))
            break;
        // Success moves *t0 and p0 to the midpoint: from 0 to 1, the next pass tests 0.5 to 1.
        if (const int status = gdx__ApproxParmCurveSegment(flags, surface, curve, accept, t0, t_mid, range, p0, s_mid))
            return status;
        t_mid = (*t0 + t1) / 2.0;
    }
    // Kept as the last message (the pending ones stay queued), so the caller's severity
    // check sees the warning.
    if (std::fabs(t_mid - *t0) < converge && ws->settings && ws->settings->warnings)
        mpm_PrintMessage(MPM_KEEP_PENDING, GDX_NOCONVERGE, MPM_WARNING);

    double uv[GDX_DERIV_STRIDE][3];
    if (const int status = gdx_EvalCurveDerivs(flags, curve, *t0, 0, uv))
        return status;
    if (const int status = gdx__ApproxAddPointParms(p0, ws->tolerance, uv[0][0], uv[0][1], range[0], range[2],
                                                    range[1], range[3]))
        return status;
    for (int k = 0; k < 3; ++k)
        p0[k] = p1[k];
    *t0 = t1;
    return 0;
}
