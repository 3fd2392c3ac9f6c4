// gdx__ApproxNurbCurve - the linear approximation of a NURB curve over its active range:
// chordal subdivision span by span, a fixed number of points per span or per curve, or
// the knot points of a degree-1 curve; discontinuous knots become straight jumps.
#include "gdx_approx_nurb.h"

namespace {

// The point of the curve, with the caller's evaluation flags and the walk's side.
struct CurvePoint {
    const gdx_nurb_curve *rec;
    int flags;
    int operator()(double t, int side, double point[3]) const
    {
        double out[1][3];
        if (int status = gdx__EvalNurbCurve(flags | side, rec, t, 0, out))
            return status;
        gdx__ChordCopy(point, out[0]);
        return 0;
    }
};

} // namespace

int gdx__ChordMidpointOk(const gdx_nurb_curve *rec, int eval_flags, double t0, double t1, const double P0[3],
                         const double P1[3], double *tm, double Pm[3], int *status)
{
    CurvePoint eval{rec, eval_flags};
    return gdx__ChordTest(eval, false, t0, t1, P0, P1, tm, Pm, status);
}

int gdx__ApproxNurbSpan(const gdx_nurb_curve *rec, int eval_flags, double *t0, double t1, double P0[3],
                        const double P1[3], const double range[2])
{
    CurvePoint eval{rec, eval_flags};
    return gdx__ChordSubdivide(eval, false, t0, t1, P0, P1, 0.0, range);
}

int gdx__ApproxNurbCurve(int /*flags*/, const gdx_nurb_curve *rec)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (!gdx__NurbRecordOk(rec))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double *U = rec->knots;
    const int K = rec->num_of_knots;
    const int order = rec->degree + 1;
    const double knot_tol = gdx__Tol(&gdx_TolRecord::KNOT_TOL);

    // The active range: an end that lies within KNOT_TOL of a knot on the range's inner
    // side is moved onto that knot, so that no sliver of a span is approximated.
    gdx__NurbWalk walk{rec->degree, {rec->bounds[0], rec->bounds[1]}, {0.0, 0.0}, false};
    double *range = walk.range;
    const int s0 = gdx__FindKnotSpan(0, U, K, order, range[0]);
    if (U[s0 + 1] != range[0] && U[s0 + 1] - range[0] <= knot_tol && U[s0 + 1] <= range[1])
        range[0] = U[s0 + 1];
    const int s1 = gdx__FindKnotSpan(0, U, K, order, range[1]);
    if (U[s1] != range[1] && range[1] - U[s1] <= knot_tol && U[s1] >= range[0])
        range[1] = U[s1];
    walk.store[0] = range[0];
    walk.store[1] = range[1];
    CurvePoint eval{rec, 0};
    return gdx__NurbApproxWalk(eval, rec, walk);
}
