// gdx__ProjectNurbToNurbSurf - parameter curves of a NURB curve on a NURB surface: intervals projected, sample sets fitted within the tolerance, pieces joined and closed.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bsp.h"
#include "gcv.h"
#include "gdx_eval_private.h"
#include "gdx_private.h"
#include "gpj_private.h"
#include "mda_mem.h"

namespace {

// The most times the samples of one set are doubled for a fit that strays between them.
constexpr int kMaxDoublings = 4;

// MODEL_SPACE_PNT_TOL set for the guard's lifetime and restored bit for bit.
class PointTolGuard {
public:
    // The tolerance is global state, so nested guards must end in reverse order. FitLoop opens one
    // inside the guard held by gdx__ProjectNurbToNurbSurf, and its end brings back the outer
    // guard's value, not the caller's.
    explicit PointTolGuard(double value) : saved_(gdx_Tolerances->MODEL_SPACE_PNT_TOL)
    {
        gdx_Tolerances->MODEL_SPACE_PNT_TOL = value;
    }
    ~PointTolGuard() { gdx_Tolerances->MODEL_SPACE_PNT_TOL = saved_; }
    // A copy would write the saved value a second time, at a moment when another value may be in
    // force.
    PointTolGuard(const PointTolGuard &) = delete;
    PointTolGuard &operator=(const PointTolGuard &) = delete;

private:
    double saved_;
};

// The curves made so far, freed unless handed over.
struct Curves {
    std::vector<gdx_nurb_curve *> list; // in curve order (the first piece first)
    ~Curves()
    {
        // Assemble sets an entry to null once its piece has been passed on or freed after a join,
        // so the null test keeps such a piece from being freed twice.
        for (gdx_nurb_curve *c : list)
            if (c != nullptr)
                mda_FreeMem(0, c);
    }
};

// Holds one curve record and frees it at scope end. Assigning c does not free a record already
// held, so FitLoop empties the holder before it stores the next fit.
struct Owned {
    gdx_nurb_curve *c = nullptr;
    ~Owned()
    {
        if (c != nullptr)
            mda_FreeMem(0, c);
    }
    // Hands the record to the caller and empties the holder, so the destructor then has nothing to
    // free.
    gdx_nurb_curve *Release()
    {
        gdx_nurb_curve *r = c;
        c = nullptr;
        return r;
    }
};

// The inputs and limits of one call, shared by the steps below. The surface and curve are
// borrowed, and max_dev points at the caller's output, which the steps raise as they go. tol100 is
// a length in uv, a hundred times the parameter tolerance, while tol is a model distance.
struct Ctx {
    int flags = 0, model = 0;
    const gdx_nurb_surf *s = nullptr;
    const gdx_nurb_curve *c = nullptr;
    double tol = 0, tol100 = 0;
    int max_ctrl = 0, d = 0;
    int intervals = 0;
    double *max_dev = nullptr;
    db_ptr origin = MDA_NULL_PTR;
};

void CtrlUV(const gdx_nurb_curve *c, int i, double uv[2])
{
    double p[3];
    gdx__GetNurbCtrlPoint(c, i, p);
    uv[0] = p[0], uv[1] = p[1];
}

// Control points take four doubles with the coordinates multiplied by the weight, so a rational
// curve needs the product stored. With weight 2, uv (0.3, 0.5) is written as (0.6, 1.0). The third
// coordinate and the weight stay as they are.
void SetCtrlUV(gdx_nurb_curve *c, int i, const double uv[2])
{
    double *h = c->ctrl_pts + 4 * i;
    const double w = c->rational ? h[3] : 1.0;
    h[0] = uv[0] * w, h[1] = uv[1] * w;
}

// Gives the first derivative, not scaled to unit length. At a knot where the curve has a corner
// the two sides differ, and left picks the side before t. On failure T is left untouched.
int Tangent(const gdx_nurb_curve *c, double t, bool left, double T[3])
{
    double D[2][3] = {{0, 0, 0}, {0, 0, 0}};
    // Keeps a parameter that round-off has pushed past an end inside the curve's bounds.
    const double tt = std::clamp(t, c->bounds[0], c->bounds[1]);
    if (int status = gdx__EvalNurbCurve(left ? GDX_LEFT_U : 0, c, tt, 1, D))
        return status;
    std::memcpy(T, D[1], sizeof(D[1]));
    return 0;
}

// The uv direction of the model tangent; (0, 0) when the mapping fails.
void ParmDir(const Ctx &x, const double uv[2], const double T[3], double out[2])
{
    out[0] = out[1] = 0.0;
    if (gdx__ModelVecToParmDir(0, x.s, uv[0], uv[1], T, out) != 0)
        out[0] = out[1] = 0.0;
}

// The seam placement of a two-point piece lying on a seam bound: both ends go onto the
// bound on the side the curve arrives from or leaves for.
void PlaceOnSeam(const Ctx &x, double A[2], double B[2], const double a[2], const double b[2])
{
    const double lo[2] = {x.s->u_bounds[0], x.s->v_bounds[0]}, hi[2] = {x.s->u_bounds[1], x.s->v_bounds[1]};
    const bool closed[2] = {x.s->u_closed != 0, x.s->v_closed != 0};
    for (int d = 0; d < 2; ++d) {
        // The comparison is exact: the piece counts as lying on the seam when both ends carry the
        // same coordinate and it equals a bound of a closed direction.
        if (!closed[d] || A[d] != B[d])
            continue;
        if (A[d] == lo[d]) {
            // Growing u at the lower bound means the curve came up from the far side. With u from
            // 0 to 1, a piece at u = 0 and an arrival direction of +0.2 in u, both ends move to u
            // = 1. Leaving towards smaller u gives the same result.
            if (a[d] > x.tol100 || b[d] < -x.tol100)
                A[d] = B[d] = hi[d];
        } else if (A[d] == hi[d]) {
            // The mirrored case: arriving with falling values, or leaving with rising ones, puts
            // the piece on the lower bound. Directions within tol100 of zero decide nothing, so
            // the zero vectors of a failed mapping leave the piece where it is.
            if (a[d] < -x.tol100 || b[d] > x.tol100)
                A[d] = B[d] = lo[d];
        }
    }
}

// The list becomes the owner of the curve here, so callers must not free it afterwards. The
// constant 0 lets them return the call directly.
int Push(const Ctx &x, Curves &out, gdx_nurb_curve *c)
{
    mda_SetOrigPtr(0, c, x.origin);
    out.list.push_back(c);
    return 0;
}

// The largest distance between the surface image of the parameter curve at the feet of
// the samples and the samples' model points.
double FitDeviation(const Ctx &x, const gdx_nurb_curve *fit, const gdx_UVPolyNode *node)
{
    double worst = 0.0;
    for (int i = 0; i < node->count; ++i) {
        const double P[3] = {node->uv[2 * i], node->uv[2 * i + 1], 0.0};
        // The sample's chord parameter is the starting guess for the foot search, clamped because
        // the fit's bounds may differ from it by round-off.
        double t = std::clamp(node->s[i], fit->bounds[0], fit->bounds[1]), foot[3] = {P[0], P[1], 0.0};
        gdx__ProjectPointNurbCurve(0, fit, P, t, 8, 5e-7, 1e-6, &t, foot);
        double S[3];
        // A fit can overshoot the surface's edge slightly between its control points, so the foot
        // is brought back into the bounds before the surface is evaluated. A failed evaluation
        // returns 1e300, which no tolerance accepts.
        if (gdx__NurbSurfPoint(0, x.s, std::clamp(foot[0], x.s->u_bounds[0], x.s->u_bounds[1]),
                               std::clamp(foot[1], x.s->v_bounds[0], x.s->v_bounds[1]), S) != 0)
            return 1e300;
        worst = std::max(worst, mth_Distance(3, S, node->xyz + 3 * i));
    }
    return worst;
}

// Between two samples the fit is checked at the middle of their chord parameters: the
// surface image there against the model curve, beyond the distance of the curve from the
// surface at the two samples. The largest excess over that distance.
double MidDeviation(const Ctx &x, const gdx_nurb_curve *fit, const gdx_UVPolyNode *node)
{
    // Samples without curve parameters have nothing on the model curve to be compared with, so
    // they pass this check.
    if (node->t == nullptr)
        return 0.0;
    double worst = 0.0;
    for (int i = 0; i + 1 < node->count; ++i) {
        double D[1][3];
        const double sm = std::clamp(0.5 * (node->s[i] + node->s[i + 1]), fit->bounds[0], fit->bounds[1]);
        if (gdx__EvalNurbCurve(0, fit, sm, 0, D) != 0)
            return 1e300;
        double S[3];
        if (gdx__NurbSurfPoint(0, x.s, std::clamp(D[0][0], x.s->u_bounds[0], x.s->u_bounds[1]),
                               std::clamp(D[0][1], x.s->v_bounds[0], x.s->v_bounds[1]), S) != 0)
            return 1e300;
        // A curve that lies off the surface has an offset that no parameter curve could remove, so
        // it is not charged to the fit. With offsets of 0.30 and 0.32 at the two samples and 0.33
        // in the middle, the excess is 0.01.
        double away = 0.0;
        for (int k : {i, i + 1}) {
            double C[1][3];
            if (gdx__EvalNurbCurve(0, x.c, std::clamp(node->t[k], x.c->bounds[0], x.c->bounds[1]), 0, C) != 0)
                return 1e300;
            away = std::max(away, mth_Distance(3, C[0], node->xyz + 3 * k));
        }
        // The middle curve parameter is a starting guess only. Distance is taken to the foot on
        // the model curve, so a fit that runs at a different speed along the same path is not
        // penalised.
        double t = 0.5 * (node->t[i] + node->t[i + 1]), foot[3] = {0, 0, 0};
        gdx__ProjectPointNurbCurve(0, x.c, S, t, 8, 5e-7, 1e-6, &t, foot);
        worst = std::max(worst, mth_Distance(3, S, foot) - away);
    }
    return worst;
}

// The knot re-placement of a failed fit: knots at runs of at least two samples.
int ReplaceKnots(const double *s, int n, int d, int *m, double **knots)
{
    // A degree d fit with m control points has m - d - 1 interior knots, and three times as many
    // evenly spaced candidates are tried. For d = 3 and m = 7 that is 3 knots and K = 9
    // candidates.
    const int K = std::max(0, 3 * (*m - d) - 3);
    std::vector<double> k(d + 1, s[0]);
    const double h = (s[n - 1] - s[0]) / (K + 1);
    int next = 1;
    for (int j = 1; j <= K; ++j) {
        const double xj = s[0] + j * h;
        // Counts the samples not yet assigned that lie before the candidate. With fewer than two
        // the candidate is skipped and next stays put, so those samples count towards the next
        // one. Samples 0, 1, ..., 10 with K = 9 give knots at 3, 5, 7 and 9.
        int run = 0;
        while (next + run < n && s[next + run] < xj)
            ++run;
        if (run >= 2) {
            k.push_back(xj);
            next += run;
        }
    }
    // With two or fewer samples left after the last knot, the final span would be too thinly
    // covered, so that knot goes. In the example next is 9 and n is 11, so knot 9 is dropped. The
    // size test protects the repeated start knots.
    if (next >= n - 2 && static_cast<int>(k.size()) > d + 1)
        k.pop_back();
    // Repeating the end value d + 1 times makes the curve end at its last control point, matching
    // the start of the vector.
    k.insert(k.end(), d + 1, s[n - 1]);
    // The array comes from malloc because FitLoop releases its knots with free. The old array is
    // freed after the new one is filled, so a failed allocation leaves the caller's knots and
    // count valid.
    auto *out = static_cast<double *>(std::malloc(k.size() * sizeof(double)));
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    std::memcpy(out, k.data(), k.size() * sizeof(double));
    std::free(*knots);
    *knots = out;
    *m = static_cast<int>(k.size()) - d - 1;
    return 0;
}

// The fit loop of one sample set of seven or more samples.
int FitLoop(Ctx &x, gdx_UVPolyNode *node, gdx_nurb_curve **accepted)
{
    *accepted = nullptr;
    const int d = x.d;
    const double parm_tol = gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
    const double point_tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    // The starting number of control points. With d = 3, up to 9 samples give 5. For 20 samples, a
    // tolerance of 0.01 against a point tolerance of 1e-6 gives 7, while a tolerance of 0.0001
    // gives 13. The caller's limit caps the result.
    int m = node->count <= 9 ? d + 2 : (x.tol * 0.001 > point_tol ? d + 4 : d + 10);
    m = std::min(m, x.max_ctrl);
    double *knots = nullptr;
    int knots_given = 0, attempt = 0, retries = 0, fit_flags = 0;
    int *states = nullptr;
    int doublings = 0;
    // Prepares the refinement's work array for the present m and drops the knots, so nothing made
    // for an earlier sample set carries over. Entry 0 holds the array's length and the others
    // start at 2; for d = 3 and m = 7 there are 55 entries.
    auto reset_states = [&]() -> int {
        const std::size_t len = static_cast<std::size_t>(5 * (d + m + 1));
        std::free(states);
        states = static_cast<int *>(std::malloc(len * sizeof(int)));
        if (states == nullptr)
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        for (std::size_t k = 0; k < len; ++k)
            states[k] = 2;
        states[0] = static_cast<int>(len);
        std::free(knots);
        knots = nullptr;
        knots_given = 0;
        return 0;
    };
    if (int status = reset_states())
        return status;
    // last holds a fit whose knots were just refined and which still awaits its check at the top
    // of the next round. previous holds the newest one that passed, as the answer to fall back on
    // when later fits fail.
    Owned previous, last;
    double previous_dev = 0.0;
    // Releases the malloc arrays on the way out and nulls the pointers. The two curve holders free
    // themselves.
    auto cleanup = [&]() {
        std::free(knots);
        std::free(states);
        knots = nullptr;
        states = nullptr;
    };
    // Every round either grows m (bounded by c), densifies (at most three retries in a
    // row), or ends; the cap guards against a cycle of both.
    for (int round = 0; round < 10000; ++round) {
        // A fit that the refinement found outside the tolerance in places is kept as the
        // fallback only when it lies within the tolerance of every sample after all.
        if (last.c != nullptr) {
            const double dev = FitDeviation(x, last.c, node);
            if (dev <= x.tol && MidDeviation(x, last.c, node) <= x.tol) {
                if (previous.c != nullptr)
                    mda_FreeMem(0, previous.Release());
                previous.c = last.Release();
                previous_dev = dev;
            } else {
                mda_FreeMem(0, last.Release());
            }
        }
        ++attempt;
        if (knots == nullptr)
            knots_given = 0;
        gdx_nurb_curve *fit = nullptr;
        int rc = 0;
        {
            // The samples are uv points, so the model tolerance is replaced by a value of
            // parameter size for this fit alone. The inner block ends the guard before the checks
            // below, which measure in model space.
            PointTolGuard fit_tol(parm_tol * 0.01);
            // The fit takes the address of a parameter pointer, and the local copy keeps node->s
            // itself from being changed.
            double *params = node->s;
            rc = gdx__FitNurbCurveTol(fit_flags, node->uv, node->count, 2, &params, 1, &knots, knots_given, nullptr,
                                      0, m, d + 1, parm_tol, x.model, &fit);
        }
        if (rc != GDX_BADDATA && rc != GDX_COINPNTS) {
            // A first fit that fails for a reason other than bad data or coincident points is
            // tried again with averaged knots. attempt is then 2, so this cannot repeat until a
            // doubling sets it back to 0.
            if (rc != 0 && attempt == 1) {
                fit_flags = GDX_FIT_AVERAGED_KNOTS;
                std::free(knots);
                knots = nullptr;
                knots_given = 0;
                continue;
            }
            knots_given = knots != nullptr ? 1 : 0;
        }
        // The averaged knots apply to a single round; later rounds fit without that flag.
        fit_flags = 0;
        if (rc == 0) {
            // The limit of three counts failures in a row, so a fit that succeeds clears it.
            retries = 0;
            std::free(knots);
            knots = nullptr;
            knots_given = 0;
            double *new_knots = nullptr;
            int added = 0;
            if (int status = gdx__RefineParmFitKnots(0, fit, x.s, node->uv, node->count, node->s, x.tol, node->xyz,
                                                     &states, &new_knots, &added)) {
                mda_FreeMem(0, fit);
                cleanup();
                return status;
            }
            // At a fixed degree each added knot brings one more control point, so m must grow in
            // step with the knot vector.
            m += added;
            if (m > x.max_ctrl) {
                std::free(new_knots);
                mda_FreeMem(0, fit);
                cleanup();
                return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
            }
            // Added knots mean the fit missed the tolerance somewhere. It moves to last for the
            // check at the top of the next round, and the new knots become the input of the next
            // fit.
            if (added > 0) {
                knots = new_knots;
                knots_given = 1;
                last.c = fit;
                continue;
            }
            // A fit that meets every sample but strays between them: the samples are
            // doubled and the loop starts again (a bounded number of times).
            if (MidDeviation(x, fit, node) > x.tol) {
                mda_FreeMem(0, fit);
                if (++doublings > kMaxDoublings) {
                    cleanup();
                    return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
                }
                // m keeps the size it has reached, so the work array rebuilt below is sized for
                // the grown count and not for the starting one.
                if (int status = gdx__DensifyProjSamples(0, x.c, x.s, node, nullptr, d, m, x.max_dev)) {
                    cleanup();
                    return status;
                }
                if (int status = reset_states()) {
                    cleanup();
                    return status;
                }
                // With attempt back at 0, the fit on the doubled samples may use the
                // averaged-knots retry again.
                attempt = 0, retries = 0, fit_flags = 0;
                continue;
            }
            *x.max_dev = std::max(*x.max_dev, FitDeviation(x, fit, node));
            *accepted = fit;
            cleanup();
            return 0;
        }
        if (fit != nullptr)
            mda_FreeMem(0, fit);
        // Coincident points end the loop at once, other failures after three retries in a row. An
        // earlier fit that passed its checks is then returned with the deviation measured for it;
        // without one the call fails.
        if (retries == 3 || rc == GDX_COINPNTS) {
            if (previous.c != nullptr) {
                *x.max_dev = std::max(*x.max_dev, previous_dev);
                *accepted = previous.Release();
                cleanup();
                return 0;
            }
            cleanup();
            return mpm_IssueMessage(0, rc == GDX_COINPNTS ? GDX_COINPNTS : GDX_NOCONVERGE, MPM_ERROR);
        }
        ++retries;
        // The first retry moves the knots when there is no fallback and at least 8 more samples
        // than control points; otherwise samples are added. With m = 7, 20 samples leave 13 to
        // spare and the knots move, while 14 leave 7 and are densified.
        if (retries == 1 && previous.c == nullptr && rc != GDX_BADDATA && node->count - m >= 8) {
            if (int status = ReplaceKnots(node->s, node->count, d, &m, &knots)) {
                cleanup();
                return status;
            }
            knots_given = 1;
        } else if (int status = gdx__DensifyProjSamples(0, x.c, x.s, node, knots, d, m, x.max_dev)) {
            cleanup();
            return status;
        }
    }
    cleanup();
    return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
}

// The curves of one sample set.
int NodeToCurves(Ctx &x, gdx_UVPolyNode *node, bool linear, bool only_node, const double arrive[2],
                 const double depart[2], const double t_range[2], Curves &out)
{
    const double parm_tol = gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
    const double point_tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const int n = node->count;
    const int build_fail = linear ? GDX_NOCONVERGE : GDX_NOMEMORY;
    // The status of the failing call is replaced: straight data reports no convergence as an
    // error, other data reports lack of memory as fatal.
    auto fail = [&](int) { return mpm_IssueMessage(0, build_fail, linear ? MPM_ERROR : MPM_FATAL); };
    (void)t_range;
    if (n == 2) {
        double A[3] = {node->uv[0], node->uv[1], 0.0}, B[3] = {node->uv[2], node->uv[3], 0.0};
        // The middle point tells a collapsed piece from one that goes once round a closed surface.
        // Both may have ends at the same model point, but in the second the middle lies far away.
        const double M[3] = {0.5 * (A[0] + B[0]), 0.5 * (A[1] + B[1]), 0.0};
        double SA[3], SB[3], SM[3];
        // A piece collapses when its uv ends coincide or when its image on the surface has no
        // length, as along an edge that maps to a pole. If the surface cannot be evaluated, the uv
        // test alone decides.
        bool degenerate = std::hypot(A[0] - B[0], A[1] - B[1]) <= parm_tol;
        if (!degenerate && gdx__NurbSurfPoint(0, x.s, A[0], A[1], SA) == 0 &&
            gdx__NurbSurfPoint(0, x.s, B[0], B[1], SB) == 0 && gdx__NurbSurfPoint(0, x.s, M[0], M[1], SM) == 0)
            degenerate = mth_Distance(3, SA, SM) + mth_Distance(3, SB, SM) <= point_tol;
        gdx_nurb_curve *c = nullptr;
        if (degenerate) {
            // Neighbouring pieces make a collapsed one needless, so it is dropped. When it is the
            // sole piece, a point curve is returned so that the result is not empty.
            if (!only_node)
                return 0;
            if (int status = gdx_MakeNurbPoint(0, x.model, M, &c))
                return fail(status);
            return Push(x, out, c);
        }
        // With a single interval no placement is done. The equality tests keep out pieces that run
        // along neither parameter direction, which cannot lie on a seam bound.
        if ((x.s->u_closed || x.s->v_closed) && x.intervals > 1 && (A[0] == B[0] || A[1] == B[1]))
            PlaceOnSeam(x, A, B, arrive, depart);
        if (int status = gdx_MakeNurbLine(0, x.model, A, B, &c))
            return fail(status);
        return Push(x, out, c);
    }
    gdx_nurb_curve *c = nullptr;
    if (linear) {
        if (gdx__PolylineToNurbCurve(0, x.model, 1, 0.0, n, node->uv, parm_tol, &c) != 0)
            return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
        return Push(x, out, c);
    }
    if (n <= 6) {
        // Two to six samples are too few for the refinement loop, so they get one direct fit. The
        // uv pairs are widened to three coordinates with z = 0, as the dimension of 3 passed below
        // requires.
        std::vector<double> pts(3 * n, 0.0);
        for (int i = 0; i < n; ++i)
            pts[3 * i] = node->uv[2 * i], pts[3 * i + 1] = node->uv[2 * i + 1];
        if (gdx__FitNurbCurve(0, x.model, pts.data(), n, 3, nullptr, nullptr, 0, parm_tol, &c) != 0)
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        return Push(x, out, c);
    }
    if (int status = FitLoop(x, node, &c))
        return status;
    return Push(x, out, c);
}

// The arrival and departure directions of the two-point node k of a list.
void NodeDirections(const Ctx &x, const gdx_UVPolyNode *node, const gdx_UVPolyNode *prev, bool linear,
                    const double t_range[2], double a[2], double b[2])
{
    // Zero directions mean that nothing is known, and PlaceOnSeam then moves nothing.
    a[0] = a[1] = b[0] = b[1] = 0.0;
    double T[3];
    const double *A = node->uv, *B = node->uv + 2 * (node->count - 1);
    if (!linear) {
        if (node->t == nullptr)
            return; // uv-only pole pieces carry no curve parameters: no placement
        // Arrival takes the tangent from before the first parameter and departure the one from
        // after the last, so a corner at either end gives the direction of the neighbouring part
        // of the curve.
        if (Tangent(x.c, node->t[0], true, T) == 0)
            ParmDir(x, A, T, a);
        if (Tangent(x.c, node->t[node->count - 1], false, T) == 0)
            ParmDir(x, B, T, b);
        return;
    }
    if (prev == nullptr) {
        if (Tangent(x.c, t_range[0], true, T) == 0)
            ParmDir(x, A, T, a);
    } else {
        // Within a straight run the neighbour's last two samples give the direction: ending in
        // (0.8, 0.5), (1.0, 0.5) gives (0.2, 0). This reads prev, so the caller must keep that
        // node alive until the present one is done.
        const int k = prev->count;
        a[0] = prev->uv[2 * (k - 1)] - prev->uv[2 * (k - 2)];
        a[1] = prev->uv[2 * (k - 1) + 1] - prev->uv[2 * (k - 2) + 1];
    }
    // The next node's first two samples give the departure direction; the last node of the run
    // falls back to the model tangent.
    if (node->next != nullptr) {
        b[0] = node->next->uv[2] - node->next->uv[0];
        b[1] = node->next->uv[3] - node->next->uv[1];
    } else if (Tangent(x.c, t_range[1], false, T) == 0) {
        ParmDir(x, B, T, b);
    }
}

// The seam test of a uv point.
bool OnSeam(const Ctx &x, const double p[2])
{
    // The test is exact, so a point near the seam but not on it does not count. Bounds of an open
    // direction are not seams.
    return (x.s->u_closed && (p[0] == x.s->u_bounds[0] || p[0] == x.s->u_bounds[1])) ||
           (x.s->v_closed && (p[1] == x.s->v_bounds[0] || p[1] == x.s->v_bounds[1]));
}

double UVDist(const double a[2], const double b[2]) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

// Takes the pieces in curve order and leaves the finished curves in result, also in curve order.
// Seam stubs are dropped, neighbours that meet are joined, and the ends of a closed curve are
// matched. On failure each piece stays in one of the two lists, whose owners free it.
int Assemble(Ctx &x, Curves &pieces, std::vector<gdx_nurb_curve *> &result)
{
    std::vector<gdx_nurb_curve *> &L = pieces.list; // curve order
    if (L.empty())
        return mpm_IssueMessage(0, GDX_NOCURVE, MPM_ERROR);
    const bool closed_surf = x.s->u_closed || x.s->v_closed;
    if (x.c->closed && closed_surf && L.size() > 2) {
        auto first_uv = [](const gdx_nurb_curve *c, double p[2]) { CtrlUV(c, 0, p); };
        auto last_uv = [](const gdx_nurb_curve *c, double p[2]) { CtrlUV(c, c->num_of_ctrl_pts - 1, p); };
        // The last piece (head of the list).
        gdx_nurb_curve *head = L.back();
        double h0[2], h1[2], prev_end[2], tail0[2];
        first_uv(head, h0);
        last_uv(head, h1);
        last_uv(L[L.size() - 2], prev_end);
        first_uv(L.front(), tail0);
        // The last piece is a needless stub when it is a short line starting on the seam and the
        // piece before it already ends where the first one starts. With tol100 = 1e-7, short means
        // up to 4e-5 in uv.
        if (head->num_of_ctrl_pts == 2 && OnSeam(x, h0) && UVDist(h0, h1) <= 400 * x.tol100 &&
            UVDist(prev_end, tail0) <= x.tol100) {
            mda_FreeMem(0, head);
            // The entry must leave the list together with the record, or the list's destructor
            // would free it again.
            L.pop_back();
        }
        gdx_nurb_curve *tail = L.front();
        double t0[2], t1[2], next_start[2], head_end[2];
        first_uv(tail, t0);
        last_uv(tail, t1);
        first_uv(L[1], next_start);
        last_uv(L.back(), head_end);
        // The same test mirrored for the first piece. The size is checked again because the last
        // piece may just have gone: of three pieces at most one is dropped here.
        if (L.size() > 2 && tail->num_of_ctrl_pts == 2 && OnSeam(x, t1) && UVDist(t0, t1) <= 400 * x.tol100 &&
            UVDist(next_start, head_end) <= x.tol100) {
            mda_FreeMem(0, tail);
            L.erase(L.begin());
        }
    }
    // Grouping of pieces that meet, walked from the last piece to the first.
    const double du = 0.1 * (x.s->u_bounds[1] - x.s->u_bounds[0]), dv = 0.1 * (x.s->v_bounds[1] - x.s->v_bounds[0]);
    // A tenth of the range is a coarse measure, meant to tell neighbours from a jump across the
    // seam. With u from 0 to 1, ends at 0.98 and 1.0 meet, while 0.0 and 1.0 do not.
    auto meets = [&](const double p[2], const double q[2]) {
        return std::fabs(p[0] - q[0]) <= du && std::fabs(p[1] - q[1]) <= dv;
    };
    auto reverse = [](gdx_nurb_curve *c) {
        gdx__ReverseNurbArrays(c->knots, c->num_of_knots, c->degree, c->ctrl_pts, c->num_of_ctrl_pts, 4, nullptr, 0,
                               c->bounds);
    };
    const int N = static_cast<int>(L.size());
    // Group sizes counted from the last piece backwards. They add up to N, which the index
    // arithmetic of the joining loop relies on.
    std::vector<int> G(1, 1);
    for (int e = N - 1; e > 0; --e) {
        gdx_nurb_curve *E = L[e], *F = L[e - 1];
        const bool f_is_tail = e - 1 == 0;
        double es[2], ee[2], fs[2], fe[2];
        CtrlUV(E, 0, es);
        CtrlUV(E, E->num_of_ctrl_pts - 1, ee);
        CtrlUV(F, 0, fs);
        CtrlUV(F, F->num_of_ctrl_pts - 1, fe);
        // Taken anew in each round, because a push_back may move the vector's storage and leave an
        // older reference dangling.
        int &g = G.back();
        if (meets(es, fe)) {
            ++g;
        } else if (g == 1 && f_is_tail) {
            // A lone later piece and the first piece of the curve stay separate when they do not
            // meet end to start; neither is turned, so two pieces alone are never reversed.
            G.push_back(1);
        } else if (meets(es, fs)) {
            // F runs the other way: it is turned (also at the start of a group, where
            // keeping it would join its far end).
            reverse(F);
            // F's former start is now its end and meets E. The next round reads F's turned ends,
            // so the group goes on from the right side.
            ++g;
        } else if (g == 1 && meets(ee, fe)) {
            // E can be turned only while it is alone in its group, since otherwise its end is
            // already tied to a later piece.
            reverse(E);
            ++g;
        } else {
            G.push_back(1);
        }
    }
    // Groups in list order from the last piece: written from the back of the output.
    const double point_tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    result.assign(G.size(), nullptr);
    int hi = N; // pieces [lo, hi) in curve order form the current group
    for (std::size_t j = 0; j < G.size(); ++j) {
        // With N = 5 and G = {2, 3}, the first round covers pieces 3 and 4 and writes result[1];
        // the second covers pieces 0 to 2 and writes result[0].
        const int lo = hi - G[j];
        gdx_nurb_curve *c = nullptr;
        if (G[j] == 1) {
            c = L[lo];
            L[lo] = nullptr;
        } else {
            // The join works on a copy of the pointers. The pieces are freed after it succeeds, so
            // on failure they still belong to the list.
            std::vector<gdx_nurb_curve *> group(L.begin() + lo, L.begin() + hi);
            if (int status = gdx_JoinNurbCurves(0, x.model, G[j], group.data(), point_tol, &c))
                return status;
            for (int k = lo; k < hi; ++k) {
                mda_FreeMem(0, L[k]);
                L[k] = nullptr;
            }
            mda_SetOrigPtr(1, c, x.origin);
        }
        // Stored before the checks below, so that a curve that fails them is freed by the caller's
        // guard on result.
        result[G.size() - 1 - j] = c;
        if (int status = gdx__ClampParmCurveToSurfBounds(0, c, x.s))
            return status;
        // Each piece may respect the limit and the joined curve still exceed it, so the count is
        // tested again here.
        if (c->num_of_ctrl_pts > x.max_ctrl)
            return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
        hi = lo;
    }
    // The ends of a closed model curve.
    if (x.c->closed) {
        gdx_nurb_curve *first = result.front(), *last = result.back();
        double A[2], B[2];
        CtrlUV(first, 0, A);
        CtrlUV(last, last->num_of_ctrl_pts - 1, B);
        if (UVDist(A, B) <= x.tol100) {
            // Moving both ends to their mean makes them agree exactly. A single curve is then
            // marked closed; with several curves the loop closes across them and none is closed by
            // itself.
            const double mean[2] = {0.5 * (A[0] + B[0]), 0.5 * (A[1] + B[1])};
            SetCtrlUV(first, 0, mean);
            SetCtrlUV(last, last->num_of_ctrl_pts - 1, mean);
            if (result.size() == 1)
                first->closed = 1;
        } else {
            const double lo[2] = {x.s->u_bounds[0], x.s->v_bounds[0]}, hi2[2] = {x.s->u_bounds[1], x.s->v_bounds[1]};
            const bool closed[2] = {x.s->u_closed != 0, x.s->v_closed != 0};
            for (int d = 0; d < 2; ++d) {
                if (!closed[d])
                    continue;
                auto near = [&](double p, double b) { return std::fabs(p - b) <= x.tol100; };
                // The ends lie on opposite bounds of a closed direction, which is one place on the
                // surface. With u from 0 to 1 and tol100 = 1e-7, A = (1e-8, 0.4) and B = (1,
                // 0.4002) become (0, 0.4001) and (1, 0.4001).
                const bool across = (near(A[d], lo[d]) && near(B[d], hi2[d])) || (near(A[d], hi2[d]) && near(B[d], lo[d]));
                if (!across)
                    continue;
                const int o = 1 - d;
                const double mean = 0.5 * (A[o] + B[o]);
                A[o] = B[o] = mean;
                A[d] = A[d] - lo[d] <= x.tol100 ? lo[d] : hi2[d];
                // B takes the bound opposite to A's, so the curve still spans the seam instead of
                // folding back onto one side.
                B[d] = A[d] == lo[d] ? hi2[d] : lo[d];
                SetCtrlUV(first, 0, A);
                SetCtrlUV(last, last->num_of_ctrl_pts - 1, B);
                break;
            }
        }
    }
    return 0;
}

// A stored stand-in for an unstored curve record (the interval classification reads a
// handle), deleted on every path.
struct StoredCurve {
    db_ptr handle = MDA_NULL_PTR;
    // Stays false for a handle the curve already had, so the caller's own entity is not deleted.
    bool temporary = false;
    ~StoredCurve()
    {
        if (temporary && handle != MDA_NULL_PTR)
            gdx_DeleteEntityTree(0, handle);
    }
};

} // namespace

// Tries the cheap cases first: a curve collapsed to a point, then the exact projection onto a
// plane. Otherwise the curve is cut into intervals, projected to uv samples, turned into pieces
// and assembled. The outputs stay null and 0 unless the whole call succeeds, after which the
// caller owns the array and its curves.
int gdx__ProjectNurbToNurbSurf(int flags, int model, const gdx_nurb_surf *surface, const gdx_nurb_curve *curve,
                               double tol, int c, int d, gdx_ProjCurve **curves, int *count, double *max_dev)
{
    *curves = nullptr;
    *count = 0;
    if (d < 1 || d > GDX_MAX_DEG)
        return mpm_IssueMessage(0, GDX_BAD_FIT_DEGREE, MPM_ERROR, d, GDX_MAX_DEG + 1);
    Ctx x;
    x.flags = flags, x.model = model, x.s = surface, x.c = curve, x.tol = tol, x.max_ctrl = c, x.d = d;
    x.max_dev = max_dev;
    x.origin = surface->header.origin;
    x.tol100 = 100.0 * gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
    Curves made;

    // Passes the curves to the caller as records or as stored entities. Entries are nulled as they
    // go over, so whoever owns result frees just what is left. If the array cannot be allocated,
    // result is untouched.
    auto hand_back = [&](std::vector<gdx_nurb_curve *> &result) -> int {
        const int n = static_cast<int>(result.size());
        auto *out = static_cast<gdx_ProjCurve *>(std::malloc(sizeof(gdx_ProjCurve) * std::max(n, 1)));
        if (out == nullptr)
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        if (flags & GDX_PROJNURB_STORE) {
            std::vector<db_ptr> stored;
            for (int i = 0; i < n; ++i) {
                db_ptr h = MDA_NULL_PTR;
                if (int status = mda_AddEntity(0, result[i], &h)) {
                    // A failure half way undoes the whole hand-over: entities stored so far are
                    // deleted and the remaining records freed. Clearing result tells the caller
                    // that nothing is left to free.
                    for (db_ptr s : stored)
                        gdx_DeleteEntityTree(0, s);
                    for (int k = i; k < n; ++k)
                        mda_FreeMem(0, result[k]);
                    result.clear();
                    std::free(out);
                    return status;
                }
                result[i] = nullptr;
                stored.push_back(h);
                out[i].handle = h;
            }
        } else {
            for (int i = 0; i < n; ++i) {
                out[i].record = result[i];
                result[i] = nullptr;
            }
        }
        *curves = out;
        *count = n;
        return 0;
    };

    // A curve that collapses to a point.
    if (gdx__IsNurbCurvePoint(curve)) {
        double D[1][3];
        if (int status = gdx__EvalNurbCurve(0, curve, curve->bounds[0], 0, D))
            return status;
        gdx_PointNet grid = nullptr;
        int ku = 0, kv = 0, st = 0;
        const gdx_SurfRange box = {surface->u_bounds[0], surface->u_bounds[1], surface->v_bounds[0],
                                   surface->v_bounds[1]};
        double u = 0, v = 0, S[3] = {0, 0, 0};
        if (int status = gdx__ProjectPointNurbSurf(0, surface, D[0], surface->u_bounds[0] - 1.0,
                                                   surface->v_bounds[0] - 1.0, -1, &ku, &kv, &grid, &box, 8,
                                                   3.0 * gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL),
                                                   400.0 * gdx__Tol(&gdx_TolRecord::ANGLE_TOL), &u, &v, S, &st))
            return status;
        *max_dev = mth_Distance(3, D[0], S);
        const double P[3] = {u, v, 0.0};
        gdx_nurb_curve *pc = nullptr;
        if (int status = gdx_MakeNurbPoint(0, model, P, &pc))
            return status;
        mda_SetOrigPtr(0, pc, x.origin);
        std::vector<gdx_nurb_curve *> result{pc};
        const int status = hand_back(result);
        // After a failed hand-over result may still hold the curve or may have been emptied, and
        // these tests free it in the first case only.
        if (status != 0 && !result.empty() && result[0] != nullptr)
            mda_FreeMem(0, result[0]);
        return status;
    }

    // A planar surface: the exact curve.
    if (!((flags & GDX_PROJNURB_PLANE_BY_DEGREE) && curve->degree > d)) {
        // With GDX_PROJNURB_PLANE_BY_DEGREE set, a curve of degree above d skips this exact way
        // and goes to the general path, where the fit loop works at degree d.
        gdx_nurb_curve *pc = nullptr;
        const int status = gdx__ProjectNurbCurveToParallelogram(0, model, curve, surface, &pc);
        if (status == 0) {
            mth_Plane plane{};
            int not_planar = 0;
            if (int ps = gdx__NurbSurfPlane(0, surface, &plane, &not_planar)) {
                mda_FreeMem(0, pc);
                return ps;
            }
            // The distance of a curve from a plane is bounded by that of its control points when
            // the weights are positive, so no samples along the curve are needed.
            double worst = 0.0;
            for (int i = 0; i < curve->num_of_ctrl_pts; ++i) {
                double p[3], f[3];
                gdx__GetNurbCtrlPoint(curve, i, p);
                if (mth_ProjectPntPlane(0, p, &plane, f) == 0)
                    worst = std::max(worst, mth_Distance(3, p, f));
            }
            *max_dev = worst;
            mda_SetOrigPtr(0, pc, x.origin);
            std::vector<gdx_nurb_curve *> result{pc};
            const int hs = hand_back(result);
            if (hs != 0 && !result.empty() && result[0] != nullptr)
                mda_FreeMem(0, result[0]);
            return hs;
        }
        // GDX_NOPLANE means that this way does not apply and the general path takes over; any
        // other failure ends the call.
        if (status != GDX_NOPLANE)
            return status;
    }

    // The general path.
    StoredCurve stored;
    stored.handle = curve->header.self;
    if (mda_PtrNumber(stored.handle) == 0) {
        gdx_nurb_curve *copy = nullptr;
        if (int status = gdx__CopyNurbCurveRecord(0, model, curve, &copy))
            return status;
        // Until the entity is added the copy belongs to this function and must be freed here. The
        // temporary flag is set after success, and from then on the entity is deleted when stored
        // goes out of scope.
        if (int status = mda_AddEntity(0, copy, &stored.handle)) {
            mda_FreeMem(0, copy);
            return status;
        }
        stored.temporary = true;
    }
    double(*pieces)[2] = nullptr;
    char *classes = nullptr;
    int n_int = 0;
    if (int status = gdx__ClassifyCurveIntervals(0, stored.handle, gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL),
                                                 &pieces, &classes, &n_int))
        return status;
    struct IntervalArrays {
        double (*p)[2];
        char *c;
        ~IntervalArrays()
        {
            std::free(p);
            std::free(c);
        }
    } intervals{pieces, classes};
    *max_dev = 0.0;
    x.intervals = n_int;
    const double saved = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
    // From here to the assembly the point tolerance is at most a hundredth of tol, which tightens
    // the projections and the degenerate-piece test. With 1e-5 in force and tol = 1e-4 it becomes
    // 1e-6.
    PointTolGuard lowered(std::min(saved, tol * 0.01));

    // The point grid is passed to the projection of every interval instead of being started anew,
    // and this holder frees it when an early return leaves the loop.
    struct SpanState {
        gdx_PointNet grid = nullptr;
        ~SpanState()
        {
            if (grid != nullptr)
                gdx__FreePointNet(grid);
        }
    } state;
    // These values are carried from one interval to the next through the projection calls, so the
    // intervals must be handled in order along the curve.
    double start_uv[2] = {0, 0};
    int nu = 0, nv = 0, density = 0;
    gdx_PoleRecord poles{{GDX_POLES_UNKNOWN, 0, 0, 0}};

    for (int k = 0; k < n_int; ++k) {
        const double t_range[2] = {pieces[k][0], pieces[k][1]};
        const bool linear = classes[k] == GDX_PIECE_STRAIGHT_DATA;
        gdx_UVPolyNode *list = nullptr;
        if (linear) {
            const int status = gdx__ProjectLinearRunToNurbSurf(0, model, curve, surface, t_range[0], t_range[1], &list,
                                                               max_dev, &state.grid, start_uv, &nu, &nv, &density,
                                                               &poles);
            if (status != 0) {
                gdx__FreeUVPolyList(list);
                return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
            }
        } else {
            const int status = gdx__ProjectNurbSpanToNurbSurf(0, model, curve, surface, t_range[0], t_range[1], tol,
                                                              &list, max_dev, &state.grid, start_uv, &nu, &nv,
                                                              &density, &poles);
            if (status != 0) {
                gdx__FreeUVPolyList(list);
                return status;
            }
        }
        // True when the whole curve gives one sample set. It is worked out before the loop below
        // consumes the list.
        const bool only = n_int == 1 && list != nullptr && list->next == nullptr;
        const gdx_UVPolyNode *prev = nullptr;
        while (list != nullptr) {
            gdx_UVPolyNode *node = list;
            double a[2] = {0, 0}, b[2] = {0, 0};
            if (node->count == 2)
                NodeDirections(x, node, prev, linear, t_range, a, b);
            const int rc = NodeToCurves(x, node, linear, only, a, b, t_range, made);
            // The link is read before the node can be freed, and list then holds just the nodes
            // not yet handled.
            list = node->next;
            if (rc != 0) {
                std::free(node->uv);
                std::free(node);
                gdx__FreeUVPolyList(list);
                return rc;
            }
            if (prev != nullptr) {
                std::free(const_cast<gdx_UVPolyNode *>(prev)->uv);
                std::free(const_cast<gdx_UVPolyNode *>(prev));
            }
            // Freeing a node is put off by one step, because NodeDirections reads the samples of
            // the one before.
            prev = node;
        }
        if (prev != nullptr) {
            std::free(const_cast<gdx_UVPolyNode *>(prev)->uv);
            std::free(const_cast<gdx_UVPolyNode *>(prev));
        }
    }
    if (state.grid != nullptr) {
        gdx__FreePointNet(state.grid);
        // Nulled so that the holder's destructor does not free the grid again.
        state.grid = nullptr;
    }
    std::vector<gdx_nurb_curve *> result;
    // Assemble fills result step by step and may stop part way. This guard frees what it left
    // there, and after a successful hand-over it finds nulls.
    struct ResultGuard {
        std::vector<gdx_nurb_curve *> &r;
        ~ResultGuard()
        {
            for (gdx_nurb_curve *c : r)
                if (c != nullptr)
                    mda_FreeMem(0, c);
        }
    } result_guard{result};
    int status = 0;
    {
        // The tolerance goes back before the assembly.
        gdx_Tolerances->MODEL_SPACE_PNT_TOL = saved;
        // Joining at the lowered tolerance would be stricter than the caller asked for. The guard
        // named lowered still writes the same saved value at the end, which changes nothing.
        status = Assemble(x, made, result);
    }
    if (status != 0)
        return status;
    return hand_back(result);
}
