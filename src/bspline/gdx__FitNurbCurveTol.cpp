// gdx__FitNurbCurveTol - the least-squares fit as the fitting loops call it.
#include "bsp_private.h"

// Only end mode 0 is served: any other value sets *curve to null and returns GDX_BADDATA before a
// fit starts. The end derivatives are ignored; the remaining arguments go to gdx__LsqFitNurbCurve
// unchanged.
int gdx__FitNurbCurveTol(int flags, const double *points, int count, int dim, double **params, int param_mode,
                         double **knots, int knot_mode, const double * /*end_derivs*/, int end_mode, int nctrl,
                         int order, double tol, int model, gdx_nurb_curve **curve)
{
    if (end_mode != 0) {
        *curve = nullptr;
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    }
    return gdx__LsqFitNurbCurve(flags, points, count, dim, params, param_mode, knots, knot_mode, nctrl, order, tol,
                                model, curve);
}
