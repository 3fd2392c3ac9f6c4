// gdx__SplineSurfContinuity - the continuity orders of a spline surface across its
// interior u and v breakpoints.
#include "gdx_cont_private.h"

namespace {
// Finds a spline surface's u and v orders by comparing the partials on both sides of its interior
// breakpoint lines, sampled at the breakpoints of the other direction. The entry point gets the
// record through gdx__ScanLocked, and Scan then makes a u pass followed by a v pass, each starting
// from the degree. Both sides live in the shared work arrays gdx_DerivWorkA and gdx_DerivWorkB,
// which every evaluation overwrites, so each pair is compared before the next is evaluated.
int Scan(int flags, const gdx_spline_surf *rec, const gdx_ContTolerances *tol, int *u_order, int *v_order)
{
    if (rec->u_degree < 0 || rec->v_degree < 0 || rec->u_degree > GDX_MAX_DEG || rec->v_degree > GDX_MAX_DEG)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int side = flags & ~(GDX_NORMALISED | GDX_LEFT_U | GDX_LEFT_V);
    // The side before a joint in the first workspace, the side after it in the second.
    gdx_SurfDerivs before = gdx_DerivWorkA, after = gdx_DerivWorkB;
    *u_order = rec->u_degree;
    *v_order = rec->v_degree;
    // Joints exclude the range ends while stations include them: 3 u segments and 2 v segments
    // give joints i = 1, 2 at stations j = 0, 1, 2, six tests at most. A negative order ends both
    // loops.
    for (int i = 1; i < rec->nusegs && *u_order >= 0; ++i)
        for (int j = 0; j <= rec->nvsegs && *u_order >= 0; ++j) {
            const double u = rec->ubrkpt[i], v = rec->vbrkpt[j];
            if (const int status = gdx__EvalSplineSurf(side, rec, *u_order, *v_order, u, v, after))
                return status;
            if (const int status = gdx__EvalSplineSurf(side | GDX_LEFT_U, rec, *u_order, *v_order, u, v, before))
                return status;
            gdx__ScanSurfJoint(flags, tol, after, before, u_order);
        }
    for (int j = 1; j < rec->nvsegs && *v_order >= 0; ++j)
        for (int i = 0; i <= rec->nusegs && *v_order >= 0; ++i) {
            const double u = rec->ubrkpt[i], v = rec->vbrkpt[j];
            // The u count is the full degree and not *u_order, which the first pass may have left
            // negative.
            if (const int status = gdx__EvalSplineSurf(side, rec, rec->u_degree, *v_order, u, v, after))
                return status;
            if (const int status = gdx__EvalSplineSurf(side | GDX_LEFT_V, rec, rec->u_degree, *v_order, u, v, before))
                return status;
            gdx__ScanSurfJoint(flags, tol, after, before, v_order);
        }
    return 0;
}
} // namespace

int gdx__SplineSurfContinuity(int flags, db_ptr surface, const gdx_ContTolerances *tol, int *u_order, int *v_order)
{
    return gdx__ScanLocked<const gdx_spline_surf>(surface, "gdx__SplineSurfContinuity",
                                                  [&](const gdx_spline_surf *rec) {
                                                      return Scan(flags, rec, tol, u_order, v_order);
                                                  });
}
