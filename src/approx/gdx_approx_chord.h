// gdx_approx_chord.h - the chordal walk that the curve approximators share with their
// offset twins: midpoint chord test, recursive halving, the stepped walk over one piece
// and the points-per-segment rule, each over a point evaluator of the caller's.
#pragma once

#include <cmath>

#include "gdx_approx_private.h"
#include "gdx_private.h"

// A point evaluator is callable as int (double t, int side, double point[3]): 0 or a
// status code; side GDX_LEFT_U asks for the left-hand limit at t, 0 for the value.

inline double gdx__ChordDistSq(const double a[3], const double b[3])
{
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

inline void gdx__ChordCopy(double to[3], const double from[3])
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

// 1 when the chord P0-P1 of [t0, t1] is accepted: at once with accept_all, otherwise when
// the point Pm at the parameter midpoint *tm lies within the workspace tolerance of the
// chord's midpoint (squared distances). 0 when it is not, or when the evaluation failed
// (its code in *status).
template <class Eval>
int gdx__ChordTest(Eval &eval, bool accept_all, double t0, double t1, const double P0[3], const double P1[3],
                   double *tm, double Pm[3], int *status)
{
    *status = 0;
    if (accept_all)
        return 1;
    *tm = 0.5 * (t0 + t1);
    if ((*status = eval(*tm, 0, Pm)))
        return 0;
    const double M[3] = {0.5 * (P0[0] + P1[0]), 0.5 * (P0[1] + P1[1]), 0.5 * (P0[2] + P1[2])};
    return gdx__ChordDistSq(Pm, M) <= gdx_ApproxWorkspaceStack->tolerance_sq ? 1 : 0;
}

// Halves [*t0, t1] until its chords pass the chord test, adding the start point of every
// accepted chord with its parameter + offset over range; ends with *t0, P0 := t1, P1.
// GDX_NOCONVERGE (ERROR) when a failing piece is shorter than CONVERGE_TOL or can no
// longer be halved in doubles, so that the depth is bounded whatever the curve does.
template <class Eval>
int gdx__ChordSubdivide(Eval &eval, bool accept_all, double *t0, double t1, double P0[3], const double P1[3],
                        double offset, const double range[2])
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    const double converge = gdx__Tol(&gdx_TolRecord::CONVERGE_TOL);
    double tm = *t0, Pm[3];
    int status = 0;
    while (!gdx__ChordTest(eval, accept_all, *t0, t1, P0, P1, &tm, Pm, &status)) {
        if (status)
            return status;
        if (!(std::fabs(tm - *t0) >= converge) || tm == *t0 || tm == t1)
            return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
        if (int sub = gdx__ChordSubdivide(eval, accept_all, t0, tm, P0, Pm, offset, range))
            return sub;
    }
    if (int add = gdx__ApproxAddCurvePoint(P0, ws->tolerance, *t0 + offset, range[0], range[1]))
        return add;
    gdx__ChordCopy(P0, P1);
    *t0 = t1;
    return 0;
}

// How a walk steps over one piece: the step; the walk ends once !(t1 + end_slack <
// t_end); a parameter that is not below t_end - clamp_slack (or that the step cannot
// advance) becomes t_end; the point at t_end is evaluated with end_side.
struct gdx__ChordSteps {
    double step;
    double end_slack;
    double clamp_slack;
    int end_side;
};

// The chordal walk over [t_start, t_end]: P0 holds the point at t_start on entry; every
// accepted chord adds its start point (through the point filter, parameter + offset over
// range), failing chords are halved. On return P0 holds the point at t_end, which is not
// added. The first failure is returned with the points added so far in place.
template <class Eval>
int gdx__ChordWalk(Eval &eval, bool accept_all, double t_start, double t_end, const gdx__ChordSteps &steps,
                   double P0[3], double offset, const double range[2])
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    double t0 = t_start;
    double t1 = t_start + steps.step;
    if (!(t1 < t_end - steps.clamp_slack))
        t1 = t_end;
    double P1[3];
    if (int status = eval(t1, t1 == t_end ? steps.end_side : 0, P1))
        return status;
    for (;;) {
        double tm, Pm[3];
        int status = 0;
        if (gdx__ChordTest(eval, accept_all, t0, t1, P0, P1, &tm, Pm, &status)) {
            if (int add = gdx__ApproxAddCurvePoint(P0, ws->tolerance, t0 + offset, range[0], range[1]))
                return add;
            gdx__ChordCopy(P0, P1);
            t0 = t1;
        } else if (status) {
            return status;
        } else if (int sub = gdx__ChordSubdivide(eval, accept_all, &t0, t1, P0, P1, offset, range)) {
            return sub;
        }
        if (!(t1 + steps.end_slack < t_end))
            break;
        double next = t1 + steps.step;
        // Large parameters can swallow the step: then the piece's end is next.
        if (!(next < t_end - steps.clamp_slack) || next <= t1)
            next = t_end;
        t1 = next;
        if (int eval_status = eval(t1, t1 == t_end ? steps.end_side : 0, P1))
            return eval_status;
    }
    return 0;
}

// The points of one piece after its first under the points-per-segment rule: count
// points at t_start + k (span / (count - 1)), k = 1 .. count - 1 (the whole span as the
// step when that is below CONVERGE_TOL), the last exactly at t_end, and with snap a
// parameter within CONVERGE_TOL of t_end (or beyond it) taken as t_end. Each point is
// added through the point filter with the workspace tolerance, parameter + offset over
// range; the point at t_end is evaluated with end_side.
template <class Eval>
int gdx__ChordSegmentPoints(Eval &eval, double t_start, double t_end, int count, bool snap, int end_side,
                            double offset, const double range[2])
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    const double converge = gdx__Tol(&gdx_TolRecord::CONVERGE_TOL);
    const double span = t_end - t_start;
    double step = span / (count - 1);
    if (std::fabs(step) < converge)
        step = span;
    for (int k = 1; k < count; ++k) {
        double t = t_start + k * step;
        const double left = span > 0 ? t_end - t : t - t_end;
        const bool end = k == count - 1 || left <= (snap ? converge : 0.0);
        if (end)
            t = t_end;
        double point[3];
        if (int status = eval(t, end ? end_side : 0, point))
            return status;
        if (int status = gdx__ApproxAddCurvePoint(point, ws->tolerance, t + offset, range[0], range[1]))
            return status;
        if (end)
            break;
    }
    return 0;
}
