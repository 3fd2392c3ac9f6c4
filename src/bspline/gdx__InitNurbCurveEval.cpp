// gdx__InitNurbCurveEval - a per-span evaluator for a locked NURB curve record.
#include "bsp_private.h"

int gdx__InitNurbCurveEval(const gdx_nurb_curve *rec, gdx_NurbCurveEval *ev)
{
    if (rec == nullptr || ev == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // A failure from here on leaves rec null, since the record is stored only after every check
    // has passed.
    ev->rec = nullptr;
    ev->basis.span = -1;
    const int p = rec->degree;
    if (p > GDX_MAX_DEG)
        return mpm_IssueMessage(0, GDX_MAXDEGEXCEEDED, MPM_ERROR, GDX_MAX_DEG);
    const int order = p + 1;
    const int K = rec->num_of_knots;
    const double *U = rec->knots;
    // The checks of gdx__EvalNurbCurve.
    if (p < 0 || U == nullptr || rec->ctrl_pts == nullptr || K < 2 * order || K != rec->num_of_ctrl_pts + order ||
        !(U[p] < U[K - order]))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    ev->rec = rec;
    // The domain runs from knot p to knot K - order, which the check above made a non-empty range:
    // degree 3 with 10 knots gives U[3] to U[6].
    ev->domain[0] = U[p];
    ev->domain[1] = U[K - order];
    ev->basis.degree = p;
    return 0;
}
