// gdx_approx_nurb.h - the span-wise approximation of a NURB curve over a point
// evaluator, shared by the curve approximator and its offset twin: knot points of
// degree 1, the chordal walk span by span, points per span and evenly spaced points,
// with straight jumps where the evaluated curve breaks at a knot.
#pragma once

#include <algorithm>
#include <span>

#include "gdx_approx_chord.h"
#include "gdx_approx_private.h"
#include "gdx_eval_private.h"
#include "gdx_private.h"

// A distinct knot value strictly inside the active range: the index of the first knot of
// its run, whether its multiplicity exceeds the degree (the curve may jump there) and
// whether it reaches the degree (the tangent may turn there).
struct gdx__NurbInnerKnot {
    double value;
    int index;
    bool discontinuous;
    bool corner;
};

// What one walk needs besides the evaluator: the degree, the active range walked and the
// range the stored parameters are normalised over. With offset the evaluated curve is an
// offset, which breaks wherever the base's tangent turns: at every corner knot the walk
// goes on from the right-hand limit (the chord between the limits is the linear segment),
// the knot points of degree 1 take both limits, and every point is added with the
// workspace tolerance.
struct gdx__NurbWalk {
    int degree;
    double range[2];
    double store[2];
    bool offset;
};

// The distinct knots of a NURB record strictly inside (a, b), in order, into out (room
// for num_of_knots entries); their number.
inline std::size_t gdx__NurbInnerKnots(const gdx_nurb_curve *rec, double a, double b, gdx__NurbInnerKnot *out)
{
    const double *U = rec->knots;
    const int K = rec->num_of_knots;
    const int p = rec->degree;
    std::size_t n = 0;
    for (int i = 0; i < K; ++i)
        if (U[i] > a && U[i] < b && (i == 0 || U[i] != U[i - 1]))
            out[n++] = {U[i], i, i + p < K && U[i + p] == U[i], i + p - 1 < K && U[i + p - 1] == U[i]};
    return n;
}

// Whether a NURB record can be walked: degree 1 .. GDX_MAX_DEG, its knot and control
// arrays present and consistent, a finite forward range and a knot domain of non-zero
// length.
inline bool gdx__NurbRecordOk(const gdx_nurb_curve *rec)
{
    if (rec == nullptr || rec->degree < 1 || rec->degree > GDX_MAX_DEG || rec->knots == nullptr ||
        rec->ctrl_pts == nullptr)
        return false;
    const int order = rec->degree + 1;
    const int K = rec->num_of_knots;
    if (K < 2 * order || K != rec->num_of_ctrl_pts + order || !gdx__HoldsDoubles(rec->knots, K))
        return false;
    const double a = rec->bounds[0], b = rec->bounds[1];
    return a == a && b == b && a <= b && rec->knots[rec->degree] < rec->knots[K - order];
}

// Whether the walk goes on from the right-hand limit after this knot.
inline bool gdx__NurbBreaksAt(const gdx__NurbWalk &walk, const gdx__NurbInnerKnot &knot)
{
    return knot.discontinuous || (walk.offset && knot.corner);
}

// The DISCONTINUOUS warning at a knot where the curve itself jumps and the two limit
// points lie farther apart than the chord tolerance; issued whatever the workspace's
// warnings setting.
inline void gdx__NurbWarnJump(const gdx__NurbInnerKnot &knot, const double left[3], const double right[3])
{
    if (knot.discontinuous && gdx__ChordDistSq(left, right) > gdx_ApproxWorkspaceStack->tolerance_sq)
        mpm_IssueMessage(0, GDX_DISCONTINUOUS, MPM_WARNING, knot.index, knot.index + 1);
}

// Degree 1: the points at the distinct knots, as left-hand limits; a knot where the
// curve breaks adds its right-hand limit after the left one (an offset: when the limits
// lie apart by more than the workspace tolerance, or ZERO_TOL when that is larger).
template <class Eval>
int gdx__NurbKnotPoints(Eval &eval, const gdx__NurbWalk &walk, std::span<const gdx__NurbInnerKnot> inner)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    const double tol = ws->tolerance;
    const double apart = std::max(tol, gdx__Tol(&gdx_TolRecord::ZERO_TOL));
    const double *r = walk.range, *s = walk.store;
    double p[3];
    if (int status = eval(r[0], 0, p))
        return status;
    if (int status = gdx__ApproxAddCurvePoint(p, tol, r[0], s[0], s[1]))
        return status;
    for (const gdx__NurbInnerKnot &k : inner) {
        double left[3];
        if (int status = eval(k.value, GDX_LEFT_U, left))
            return status;
        if (int status = gdx__ApproxAddCurvePoint(left, tol, k.value, s[0], s[1]))
            return status;
        if (gdx__NurbBreaksAt(walk, k)) {
            if (int status = eval(k.value, 0, p))
                return status;
            gdx__NurbWarnJump(k, left, p);
            if (k.discontinuous || gdx__ChordDistSq(left, p) > apart * apart)
                if (int status = gdx__ApproxAddCurvePoint(p, tol, k.value, s[0], s[1]))
                    return status;
        }
    }
    if (int status = eval(r[1], GDX_LEFT_U, p))
        return status;
    return gdx__ApproxAddCurvePoint(p, walk.offset ? tol : 0.0, r[1], s[0], s[1]);
}

// The tolerance method: each span from t0 to the next distinct knot k is walked in steps
// of a degree-th of its length, every chord halved until its midpoint test passes. Span
// ends are taken as left-hand limits, so that a jump at k is seen from the span that
// ends there.
template <class Eval>
int gdx__NurbChordalSpans(Eval &eval, const gdx__NurbWalk &walk, std::span<const gdx__NurbInnerKnot> inner)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    const double converge = gdx__Tol(&gdx_TolRecord::CONVERGE_TOL);
    const double *s = walk.store;
    double P0[3];
    double t0 = walk.range[0];
    if (int status = eval(t0, 0, P0))
        return status;
    const std::size_t spans = inner.size() + 1;
    for (std::size_t i = 0; i < spans; ++i) {
        const double k = i < inner.size() ? inner[i].value : walk.range[1];
        double step = (k - t0) / walk.degree + GDX_NORM_LOW;
        if (step < converge)
            step = k - t0;
        const gdx__ChordSteps steps{step, 0.0, GDX_NORM_LOW, GDX_LEFT_U};
        if (int status = gdx__ChordWalk(eval, false, t0, k, steps, P0, 0.0, s))
            return status;
        // The span's end point; the next span offers it again with its first chord, and
        // the point filter merges the two.
        t0 = k;
        if (int status = gdx__ApproxAddCurvePoint(P0, ws->tolerance, k, s[0], s[1]))
            return status;
        if (i < inner.size() && gdx__NurbBreaksAt(walk, inner[i])) {
            double right[3];
            if (int status = eval(k, 0, right))
                return status;
            gdx__NurbWarnJump(inner[i], P0, right);
            gdx__ChordCopy(P0, right);
        }
    }
    return 0;
}

// The per-segment method: u_pnts_per_seg evenly spaced points on every span, the shared
// span ends once (twice where the curve breaks: both limits).
template <class Eval>
int gdx__NurbPointsPerSpan(Eval &eval, const gdx__NurbWalk &walk, std::span<const gdx__NurbInnerKnot> inner)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    int per_span = ws->settings->u_pnts_per_seg;
    if (per_span < 2)
        per_span = 2;
    const double *s = walk.store;
    double t0 = walk.range[0];
    bool from_start = true;
    const std::size_t spans = inner.size() + 1;
    for (std::size_t i = 0; i < spans; ++i) {
        const double k = i < inner.size() ? inner[i].value : walk.range[1];
        if (from_start) {
            double p[3];
            if (int status = eval(t0, 0, p))
                return status;
            if (int status = gdx__ApproxAddCurvePoint(p, ws->tolerance, t0, s[0], s[1]))
                return status;
        }
        if (int status = gdx__ChordSegmentPoints(eval, t0, k, per_span, true, GDX_LEFT_U, 0.0, s))
            return status;
        from_start = i < inner.size() && gdx__NurbBreaksAt(walk, inner[i]);
        t0 = k;
    }
    return 0;
}

// The fixed-count methods: num_u_points evenly spaced points over the active range,
// written past the point filter.
template <class Eval>
int gdx__NurbEvenPoints(Eval &eval, const gdx__NurbWalk &walk)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    int n = ws->settings->num_u_points;
    if (n < 2)
        n = 2;
    if (int status = gdx__ApproxEnsureCapacity(0, n))
        return status;
    const double a = walk.range[0], b = walk.range[1];
    for (int i = 0; i < n; ++i) {
        double t = i == n - 1 ? b : a + i * ((b - a) / (n - 1));
        if (t > b)
            t = b;
        double p[3];
        if (int status = eval(t, t == b ? GDX_LEFT_U : 0, p))
            return status;
        if (int status = gdx__ApproxPutCurvePoint(p, t, walk.store[0], walk.store[1]))
            return status;
    }
    return 0;
}

// The walk by the workspace's method over the active range (a range of one parameter
// gives its one point); chain_start is put back on every path.
template <class Eval>
int gdx__NurbApproxWalk(Eval &eval, const gdx_nurb_curve *rec, const gdx__NurbWalk &walk)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    const gdx__ChainStartGuard keep(ws, false);
    if (!(walk.range[0] < walk.range[1])) {
        double point[3];
        if (int status = eval(walk.range[0], 0, point))
            return status;
        return gdx__ApproxAddCurvePoint(point, 0.0, walk.range[0], walk.store[0], walk.store[1]);
    }
    gdx__Scratch<gdx__NurbInnerKnot, 16> knots;
    if (int status = knots.Alloc(static_cast<std::size_t>(rec->num_of_knots)))
        return status;
    const std::size_t n_inner = gdx__NurbInnerKnots(rec, walk.range[0], walk.range[1], knots.get());
    const std::span<const gdx__NurbInnerKnot> inner(knots.get(), n_inner);

    const int method = ws->method;
    const bool knot_points = walk.offset ? method != GDX_NUM_OF_POINTS
                                         : method == GDX_NUM_OF_POINTS_OR_LINEAR || method == GDX_TOLERANCE ||
                                               (method == GDX_NUM_OF_POINTS_PER_SEG && ws->tolerance > 0.0);
    if (walk.degree == 1 && knot_points)
        return gdx__NurbKnotPoints(eval, walk, inner);
    if (method == GDX_TOLERANCE)
        return gdx__NurbChordalSpans(eval, walk, inner);
    if (method == GDX_NUM_OF_POINTS_PER_SEG)
        return gdx__NurbPointsPerSpan(eval, walk, inner);
    return gdx__NurbEvenPoints(eval, walk);
}
