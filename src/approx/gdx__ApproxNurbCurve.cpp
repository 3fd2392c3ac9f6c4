// gdx__ApproxNurbCurve - the linear approximation of a NURB curve over its active range:
// chordal subdivision span by span, a fixed number of points per span or per curve, or
// the knot points of a degree-1 curve; discontinuous knots become straight jumps.
#include <span>

#include "gdx_approx_private.h"
#include "gdx_eval_private.h"

namespace {

// A distinct knot value strictly inside the active range: the index of the first knot of
// its run, and whether its multiplicity exceeds the degree (the curve may jump there).
struct InnerKnot {
    double value;
    int index;
    bool discontinuous;
};

int EvalPoint(const gdx_nurb_curve *rec, int eval_flags, double t, double point[3])
{
    double out[1][3];
    if (int status = gdx__EvalNurbCurve(eval_flags, rec, t, 0, out))
        return status;
    point[0] = out[0][0];
    point[1] = out[0][1];
    point[2] = out[0][2];
    return 0;
}

double DistSq(const double a[3], const double b[3])
{
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

void Copy3(double to[3], const double from[3])
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

// Puts chain_start back on every path.
class ChainStartKeeper {
public:
    explicit ChainStartKeeper(gdx_ApproxWorkspace *ws) : ws_(ws), saved_(ws->chain_start) {}
    ~ChainStartKeeper() { ws_->chain_start = saved_; }

private:
    gdx_ApproxWorkspace *ws_;
    int32_t saved_;
};

bool RecordOk(const gdx_nurb_curve *rec)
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

// The DISCONTINUOUS warning at a knot whose two limit points lie farther apart than the
// chord tolerance; issued whatever the workspace's warnings setting.
void WarnJump(const gdx_ApproxWorkspace *ws, const InnerKnot &knot, const double left[3], const double right[3])
{
    if (DistSq(left, right) > ws->tolerance_sq)
        mpm_IssueMessage(0, GDX_DISCONTINUOUS, MPM_WARNING, knot.index, knot.index + 1);
}

// Degree 1: the points at the distinct knots, as left-hand limits; a knot where the
// curve jumps adds its right-hand limit after the left one.
int KnotPoints(const gdx_nurb_curve *rec, std::span<const InnerKnot> inner, const double range[2])
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    const double tol = ws->tolerance;
    double p[3];
    if (int status = EvalPoint(rec, 0, range[0], p))
        return status;
    if (int status = gdx__ApproxAddCurvePoint(p, tol, range[0], range[0], range[1]))
        return status;
    for (const InnerKnot &k : inner) {
        double left[3];
        if (int status = EvalPoint(rec, GDX_LEFT_U, k.value, left))
            return status;
        if (int status = gdx__ApproxAddCurvePoint(left, tol, k.value, range[0], range[1]))
            return status;
        if (k.discontinuous) {
            if (int status = EvalPoint(rec, 0, k.value, p))
                return status;
            WarnJump(ws, k, left, p);
            if (int status = gdx__ApproxAddCurvePoint(p, tol, k.value, range[0], range[1]))
                return status;
        }
    }
    if (int status = EvalPoint(rec, GDX_LEFT_U, range[1], p))
        return status;
    return gdx__ApproxAddCurvePoint(p, 0.0, range[1], range[0], range[1]);
}

// The tolerance method: each span from t0 to the next distinct knot k is walked in steps
// of a degree-th of its length, every chord halved until its midpoint test passes.
int ChordalSpans(const gdx_nurb_curve *rec, std::span<const InnerKnot> inner, const double range[2])
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    const double converge = gdx__Tol(&gdx_TolRecord::CONVERGE_TOL);
    const double tol = ws->tolerance;
    double P0[3], P1[3];
    double t0 = range[0];
    if (int status = EvalPoint(rec, 0, t0, P0))
        return status;
    const std::size_t spans = inner.size() + 1;
    for (std::size_t s = 0; s < spans; ++s) {
        const double k = s < inner.size() ? inner[s].value : range[1];
        double step = (k - t0) / rec->degree + GDX_NORM_LOW;
        if (step < converge)
            step = k - t0;
        double t1 = t0 + step;
        if (!(t1 < k - GDX_NORM_LOW))
            t1 = k;
        // Span ends are taken as left-hand limits, so that a jump at k is seen from the
        // span that ends there.
        if (int status = EvalPoint(rec, t1 == k ? GDX_LEFT_U : 0, t1, P1))
            return status;
        for (;;) {
            double tm, Pm[3];
            int status = 0;
            if (gdx__ChordMidpointOk(rec, 0, t0, t1, P0, P1, &tm, Pm, &status)) {
                if (int add = gdx__ApproxAddCurvePoint(P0, tol, t0, range[0], range[1]))
                    return add;
                Copy3(P0, P1);
                t0 = t1;
            } else if (status) {
                return status;
            } else if (int sub = gdx__ApproxNurbSpan(rec, 0, &t0, t1, P0, P1, range)) {
                return sub;
            }
            if (t1 >= k)
                break;
            double next = t1 + step;
            // Large parameters can swallow the step: then the span end is next.
            if (!(next < k - GDX_NORM_LOW) || next <= t1)
                next = k;
            t1 = next;
            if (int eval = EvalPoint(rec, t1 == k ? GDX_LEFT_U : 0, t1, P1))
                return eval;
        }
        // The span's end point; the next span offers it again with its first chord, and
        // the point filter merges the two.
        t0 = k;
        if (int status = gdx__ApproxAddCurvePoint(P0, tol, k, range[0], range[1]))
            return status;
        if (s < inner.size() && inner[s].discontinuous) {
            double right[3];
            if (int status = EvalPoint(rec, 0, k, right))
                return status;
            WarnJump(ws, inner[s], P0, right);
            Copy3(P0, right);
        }
    }
    return 0;
}

// The per-segment method: u_pnts_per_seg evenly spaced points on every span, the shared
// span ends once (twice at a knot where the curve jumps: both limits).
int PointsPerSpan(const gdx_nurb_curve *rec, std::span<const InnerKnot> inner, const double range[2])
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    const double converge = gdx__Tol(&gdx_TolRecord::CONVERGE_TOL);
    int per_span = ws->settings->u_pnts_per_seg;
    if (per_span < 2)
        per_span = 2;
    double t0 = range[0];
    bool from_start = true;
    const std::size_t spans = inner.size() + 1;
    for (std::size_t s = 0; s < spans; ++s) {
        const double k = s < inner.size() ? inner[s].value : range[1];
        double h = (k - t0) / (per_span - 1);
        if (h < converge)
            h = k - t0;
        for (int j = from_start ? 0 : 1; j < per_span; ++j) {
            double t = t0 + j * h;
            const bool end = j == per_span - 1 || t >= k - converge;
            if (end)
                t = k;
            double p[3];
            if (int status = EvalPoint(rec, end ? GDX_LEFT_U : 0, t, p))
                return status;
            if (int status = gdx__ApproxAddCurvePoint(p, ws->tolerance, t, range[0], range[1]))
                return status;
            if (end)
                break;
        }
        from_start = s < inner.size() && inner[s].discontinuous;
        t0 = k;
    }
    return 0;
}

// The fixed-count methods: num_u_points evenly spaced points over the active range,
// written past the point filter.
int EvenPoints(const gdx_nurb_curve *rec, const double range[2])
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    int n = ws->settings->num_u_points;
    if (n < 2)
        n = 2;
    if (int status = gdx__ApproxEnsureCapacity(0, n))
        return status;
    const double a = range[0], b = range[1];
    for (int i = 0; i < n; ++i) {
        double t = i == n - 1 ? b : a + i * ((b - a) / (n - 1));
        if (t > b)
            t = b;
        double p[3];
        if (int status = EvalPoint(rec, t == b ? GDX_LEFT_U : 0, t, p))
            return status;
        if (int status = gdx__ApproxPutCurvePoint(p, t, a, b))
            return status;
    }
    return 0;
}

} // namespace

int gdx__ChordMidpointOk(const gdx_nurb_curve *rec, int eval_flags, double t0, double t1, const double P0[3],
                         const double P1[3], double *tm, double Pm[3], int *status)
{
    *tm = 0.5 * (t0 + t1);
    *status = EvalPoint(rec, eval_flags, *tm, Pm);
    if (*status)
        return 0;
    const double M[3] = {0.5 * (P0[0] + P1[0]), 0.5 * (P0[1] + P1[1]), 0.5 * (P0[2] + P1[2])};
    return DistSq(Pm, M) <= gdx_ApproxWorkspaceStack->tolerance_sq ? 1 : 0;
}

int gdx__ApproxNurbSpan(const gdx_nurb_curve *rec, int eval_flags, double *t0, double t1, double P0[3],
                        const double P1[3], const double range[2])
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    const double converge = gdx__Tol(&gdx_TolRecord::CONVERGE_TOL);
    double tm, Pm[3];
    int status = 0;
    while (!gdx__ChordMidpointOk(rec, eval_flags, *t0, t1, P0, P1, &tm, Pm, &status)) {
        if (status)
            return status;
        // A piece that can no longer be halved (also where the doubles run out).
        if (tm - *t0 < converge || !(tm > *t0 && tm < t1))
            return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
        if (int sub = gdx__ApproxNurbSpan(rec, eval_flags, t0, tm, P0, Pm, range))
            return sub;
    }
    if (int add = gdx__ApproxAddCurvePoint(P0, ws->tolerance, *t0, range[0], range[1]))
        return add;
    Copy3(P0, P1);
    *t0 = t1;
    return 0;
}

int gdx__ApproxNurbCurve(int /*flags*/, const gdx_nurb_curve *rec)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (!RecordOk(rec))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double *U = rec->knots;
    const int K = rec->num_of_knots;
    const int p = rec->degree;
    const int order = p + 1;
    const double knot_tol = gdx__Tol(&gdx_TolRecord::KNOT_TOL);

    // The active range: an end that lies within KNOT_TOL of a knot on the range's inner
    // side is moved onto that knot, so that no sliver of a span is approximated.
    double range[2] = {rec->bounds[0], rec->bounds[1]};
    const int s0 = gdx__FindKnotSpan(0, U, K, order, range[0]);
    if (U[s0 + 1] != range[0] && U[s0 + 1] - range[0] <= knot_tol && U[s0 + 1] <= range[1])
        range[0] = U[s0 + 1];
    const int s1 = gdx__FindKnotSpan(0, U, K, order, range[1]);
    if (U[s1] != range[1] && range[1] - U[s1] <= knot_tol && U[s1] >= range[0])
        range[1] = U[s1];

    ChainStartKeeper keep(ws);
    if (!(range[0] < range[1])) {
        // A range of one parameter: the curve is a point there.
        double point[3];
        if (int status = EvalPoint(rec, 0, range[0], point))
            return status;
        return gdx__ApproxAddCurvePoint(point, 0.0, range[0], range[0], range[1]);
    }

    gdx__Scratch<InnerKnot, 16> knots;
    if (int status = knots.Alloc(static_cast<std::size_t>(K)))
        return status;
    std::size_t n_inner = 0;
    for (int i = 0; i < K; ++i)
        if (U[i] > range[0] && U[i] < range[1] && (i == 0 || U[i] != U[i - 1]))
            knots[n_inner++] = {U[i], i, i + p < K && U[i + p] == U[i]};
    const std::span<const InnerKnot> inner(knots.get(), n_inner);

    const int method = ws->method;
    if (p == 1 && (method == GDX_NUM_OF_POINTS_OR_LINEAR || method == GDX_TOLERANCE ||
                   (method == GDX_NUM_OF_POINTS_PER_SEG && ws->tolerance > 0.0)))
        return KnotPoints(rec, inner, range);
    if (method == GDX_TOLERANCE)
        return ChordalSpans(rec, inner, range);
    if (method == GDX_NUM_OF_POINTS_PER_SEG)
        return PointsPerSpan(rec, inner, range);
    return EvenPoints(rec, range);
}
