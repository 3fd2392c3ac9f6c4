// gdx__ProjectCurveToSurf - the parameter-space curves of a model-space curve on a surface.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "bsp.h"
#include "gcv.h"
#include "gdx_private.h"
#include "gpj_private.h"
#include "mda_lock.h"
#include "mth.h"


namespace {

// Highest fit degree that project accepts.
constexpr int kMaxFitDegree = 30;

// These return references into the shared tolerance record, so an assignment through them also
// affects the library calls that read it.
double &point_tol() { return gdx_Tolerances->MODEL_SPACE_PNT_TOL; }
double &parm_tol() { return gdx_Tolerances->PARM_SPACE_PNT_TOL; }

// Both point tolerances as the caller left them, put back bit for bit when the call ends.
class SavedPointTols {
public:
    // Must be constructed before any tolerance is changed. general_path lowers the point tolerance
    // without restoring it and relies on this holder to do so.
    SavedPointTols() : model_(point_tol()), parm_(parm_tol()) {}
    ~SavedPointTols()
    {
        point_tol() = model_;
        parm_tol() = parm_;
    }
    SavedPointTols(const SavedPointTols &) = delete;
    SavedPointTols &operator=(const SavedPointTols &) = delete;
    double model() const { return model_; }
    double parm() const { return parm_; }

private:
    double model_, parm_;
};

// A tolerance set to another value for the holder's lifetime.
class TolSetting {
public:
    // saved_ is initialised before the body writes the slot, so it holds the old value. Users wrap
    // the holder in a narrow block so that the change covers just the calls meant to see it.
    TolSetting(double &slot, double value) : slot_(slot), saved_(slot) { slot_ = value; }
    ~TolSetting() { slot_ = saved_; }
    TolSetting(const TolSetting &) = delete;
    TolSetting &operator=(const TolSetting &) = delete;

private:
    double &slot_;
    double saved_;
};

void free_node(gdx_UVPolyNode *node)
{
    std::free(node->uv);
    std::free(node);
}

// A list of sample runs, freed with the holder.
struct NodeList {
    gdx_UVPolyNode *head = nullptr;
    ~NodeList()
    {
        while (head != nullptr) {
            gdx_UVPolyNode *next = head->next;
            free_node(head);
            head = next;
        }
    }
    // The list must not be empty, as head is dereferenced. The node then belongs to the caller,
    // who has to free it.
    gdx_UVPolyNode *pop()
    {
        gdx_UVPolyNode *node = head;
        head = node->next;
        node->next = nullptr;
        return node;
    }
};

// In-memory curve records, freed with the holder unless released.
struct Curves {
    // Entries may be null: a curve that is handed on is replaced by a null pointer, which the
    // destructor skips.
    std::vector<gdx_nurb_curve *> items;
    ~Curves()
    {
        for (gdx_nurb_curve *c : items)
            if (c != nullptr)
                mda_FreeMem(0, c);
    }
};

// Takes the pointer by reference and clears it, so a second call on the same variable does
// nothing.
void free_curve(gdx_nurb_curve *&c)
{
    if (c != nullptr)
        mda_FreeMem(0, c);
    c = nullptr;
}

int fail(int code, int severity = MPM_ERROR) { return mpm_IssueMessage(0, code, severity); }

// (first control point, last control point) of a parameter curve, divided by the weight.
void end_point(const gdx_nurb_curve *c, bool last, double uv[2])
{
    // The end control points are the curve's true ends only when the end knots have full
    // multiplicity. A zero weight is read as 1 to avoid a division by zero.
    const double *cp = c->ctrl_pts + 4 * (last ? c->num_of_ctrl_pts - 1 : 0);
    const double w = c->rational && cp[3] != 0.0 ? cp[3] : 1.0;
    uv[0] = cp[0] / w;
    uv[1] = cp[1] / w;
}
void set_end_point(gdx_nurb_curve *c, bool last, const double uv[2])
{
    double *cp = c->ctrl_pts + 4 * (last ? c->num_of_ctrl_pts - 1 : 0);
    // Multiplies the weight back in, so that end_point reads the same uv again. With weight 2, uv
    // (3, 4) is stored as (6, 8).
    const double w = c->rational ? cp[3] : 1.0;
    cp[0] = uv[0] * w;
    cp[1] = uv[1] * w;
}

// The state of the general path.
struct General {
    int flags = 0, model = 0;
    db_ptr surface = MDA_NULL_PTR, curve = MDA_NULL_PTR;
    double tol = 0.0;
    int limit = 0, degree = 0;
    double range[4] = {0.0, 0.0, 0.0, 0.0}; // u0, u1, v0, v1
    double crange[2] = {0.0, 0.0};
    // Whether the surface closes in u and in v. Both stay 0 under GDX_PROJ_OPEN, which turns off
    // the seam handling that depends on them.
    int closed[2] = {0, 0};
    // Bit mask of GDX_POLE_* values, naming the sides of the parameter rectangle that collapse to
    // a point.
    int poles = 0;
    // A hundred times the caller's parameter tolerance; how near a value must be to a bound to
    // count as lying on the seam.
    double seam_tol = 0.0;
    double parm_tol = 0.0;       // the caller's PARM_SPACE_PNT_TOL
    double caller_point_tol = 0.0; // the caller's MODEL_SPACE_PNT_TOL
    // Passed to the projection of each interval in turn and not reset between them, so the
    // intervals have to be processed in curve order.
    double carried[2] = {0.0, 0.0};
    // Mesh of the surface shared by the projection calls, which receive its address; the
    // destructor frees it.
    gdx_rect_mesh *cache = nullptr;
    int interval_count = 0;
    // Points at a local of project while the general path runs, so a failure there does not
    // disturb the caller's value.
    double *max_dev = nullptr;
    Curves produced; // oldest first
    ~General()
    {
        if (cache != nullptr)
            mda_FreeMem(0, cache);
    }
};

int surf_point(const General &g, const double uv[2], double p[3])
{
    return gdx_EvalSurfPoint(0, g.surface, uv[0], uv[1], p);
}

// The uv direction of the model curve's tangent at t (left-hand limit when left), taken
// at uv; (0, 0) where the tangent cannot be carried into the parameters.
int curve_dir(const General &g, double t, bool left, const double uv[2], double dir[2])
{
    // D[0] is the point and D[1] the first derivative, the tangent.
    double D[2][3];
    dir[0] = dir[1] = 0.0;
    if (const int status = gdx_EvalCurveDerivs(left ? GDX_LEFT_U : 0, g.curve, t, 1, D))
        return status;
    const int status = gdx__ModelVecToParmDirGen(0, g.surface, uv[0], uv[1], D[1], &dir[0], &dir[1]);
    // At a singular point, such as a pole, the model tangent has no unique uv direction. That is
    // not a failure here: a zero direction never exceeds the seam tolerance, so it moves no line
    // to the other side.
    if (status == GDX_SINGULAREQS || status == MTH_SINGULAREQS) {
        dir[0] = dir[1] = 0.0;
        return 0;
    }
    return status;
}

// The directions in and out of a two-point node for the seam-side rule.
struct Travel {
    // in is the direction of arrival at the node's first point, out the direction of leaving its
    // last. Zero means unknown or not needed and causes no move.
    double in[2] = {0.0, 0.0}, out[2] = {0.0, 0.0};
};

// Takes ownership of c whatever the outcome: if the list cannot grow, c is freed here, so callers
// must not free it after a failure.
int add_curve(General &g, gdx_nurb_curve *c)
{
    try {
        g.produced.items.push_back(c);
    } catch (const std::bad_alloc &) {
        mda_FreeMem(0, c);
        return fail(GDX_NOMEMORY, MPM_FATAL);
    }
    return 0;
}

// Collapses the two ends to their midpoint.
int add_point_curve(General &g, const double a[2], const double b[2])
{
    const double p[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 0.0};
    gdx_nurb_curve *c = nullptr;
    if (const int status = gdx_MakeNurbPoint(0, g.model, p, &c))
        return status;
    return add_curve(g, c);
}

// A two-point node: dropped, a point curve or a line, its ends moved onto the seam side
// the curve travels to.
int two_point_curve(General &g, gdx_UVPolyNode *node, bool alone, const Travel &travel)
{
    double a[2] = {node->uv[0], node->uv[1]}, b[2] = {node->uv[2], node->uv[3]};
    // Captures a and b by reference, so a call after the snapping below uses the snapped ends. A
    // run that collapses is kept as a point only when it is the whole curve; otherwise it adds
    // nothing and its neighbours carry on.
    auto degenerate = [&]() { return alone ? add_point_curve(g, a, b) : 0; };
    {
        // The length is measured through the midpoint because the ends of a line right round a
        // closed surface coincide in model space. On a cylinder of radius 1, u from 0 to 2 pi
        // gives Sa equal to Sb, yet the two halves measure 2 + 2 = 4.
        const double m[2] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2};
        double Sa[3], Sb[3], Sm[3];
        int status = surf_point(g, a, Sa);
        if (status == 0)
            status = surf_point(g, b, Sb);
        if (status == 0)
            status = surf_point(g, m, Sm);
        if (status)
            return status;
        const double uv_len = mth_Distance(2, a, b);
        const double model_len = mth_Distance(3, Sa, Sm) + mth_Distance(3, Sb, Sm);
        // Either length may vanish alone: a line along a pole is long in uv but has no length in
        // the model.
        if (uv_len <= g.parm_tol || model_len <= point_tol())
            return degenerate();
    }
    const double u0 = g.range[0], u1 = g.range[1], v0 = g.range[2], v1 = g.range[3];
    if (g.closed[0] || g.closed[1] || g.poles != 0) {
        int status;
        {
            // Snapping ends near a bound exactly onto it is what lets the pole and seam tests
            // below compare with ==. The wider tolerance is in force only for these two calls.
            TolSetting seam(parm_tol(), g.seam_tol);
            status = gdx__CheckUV(GDX_SNAP_TO_ENDS, &a[0], &a[1], u0, u1, v0, v1);
            if (status == 0)
                status = gdx__CheckUV(GDX_SNAP_TO_ENDS, &b[0], &b[1], u0, u1, v0, v1);
        }
        if (status)
            return fail(GDX_NOCONVERGE);
        // Snapping may have pulled both ends onto the same spot, so the length is tested again.
        if (mth_Distance(2, a, b) <= g.parm_tol)
            return degenerate();
    }
    // Both ends on the same pole side mean that the whole line is one model point.
    if (((g.poles & GDX_POLE_V0) && a[1] == v0 && b[1] == v0) || ((g.poles & GDX_POLE_U1) && a[0] == u1 && b[0] == u1) ||
        ((g.poles & GDX_POLE_V1) && a[1] == v1 && b[1] == v1) || ((g.poles & GDX_POLE_U0) && a[0] == u0 && b[0] == u0))
        return degenerate();
    // With a single interval there is no neighbouring interval to agree with, so the side found by
    // the projection stands.
    if ((g.closed[0] || g.closed[1]) && g.interval_count > 1) {
        for (int d = 0; d < 2; ++d) {
            // Only a line running along the seam, constant in this direction, has two equally
            // valid positions.
            if (!g.closed[d] || a[d] != b[d])
                continue;
            const double lo = g.range[2 * d], hi = g.range[2 * d + 1];
            const int side = a[d] == lo ? 1 : a[d] == hi ? 2 : 0;
            // The side is chosen to match the neighbouring pieces. For u in [0, 6.28] and a line
            // at u = 0, an arrival with u rising comes from just below 6.28, so the line moves to
            // 6.28. Leaving with u falling also continues below 6.28 and gives the same move. The
            // opposite bound mirrors this.
            if (side == 1 && (travel.in[d] > g.seam_tol || travel.out[d] < -g.seam_tol))
                a[d] = b[d] = hi;
            else if (side == 2 && (travel.in[d] < -g.seam_tol || travel.out[d] > g.seam_tol))
                a[d] = b[d] = lo;
        }
    }
    const double p[3] = {a[0], a[1], 0.0}, q[3] = {b[0], b[1], 0.0};
    gdx_nurb_curve *c = nullptr;
    if (const int status = gdx_MakeNurbLine(0, g.model, p, q, &c))
        return status;
    return add_curve(g, c);
}

// The knots of a fit rebuilt from the sample parameters: end knots of multiplicity f + 1,
// interior candidates kept where at least two parameters lie below them. *o becomes the
// number of control points they carry.
int rebuild_knots(const double *s, int n, int f, int *o, double **knots)
{
    // Number of evenly spaced candidates. Degree 3 with 7 control points gives 3 * 4 - 3 = 9,
    // which cuts the range into tenths.
    const int m = 3 * (*o - f) - 3;
    std::vector<double> interior;
    try {
        int index = 1;
        for (int k = 1; k <= m; ++k) {
            const double c = s[0] + k * (s[n - 1] - s[0]) / (m + 1);
            // index moves on only when a candidate is kept, so samples passed over count towards
            // the next one. With 13 even samples on [0, 1] and candidates at tenths, 0.1 has one
            // sample below it and is dropped, 0.2 has two and is kept, 0.3 again has one and 0.4
            // has two.
            int j = index;
            while (j < n && s[j] < c)
                ++j;
            if (j - index >= 2) {
                interior.push_back(c);
                index = j;
            }
        }
        // At most two samples are left from the last kept knot onwards, too few for the final
        // span, so that knot goes.
        if (index >= n - 2 && !interior.empty())
            interior.pop_back();
    } catch (const std::bad_alloc &) {
        return fail(GDX_NOMEMORY, MPM_FATAL);
    }
    // Degree 3 with 4 interior knots gives 12 knots, and 12 - 4 = 8 control points.
    const int count = 2 * (f + 1) + static_cast<int>(interior.size());
    auto *K = static_cast<double *>(std::malloc(sizeof(double) * count));
    if (K == nullptr)
        return fail(GDX_NOMEMORY, MPM_FATAL);
    for (int i = 0; i <= f; ++i) {
        K[i] = s[0];
        K[count - 1 - i] = s[n - 1];
    }
    std::copy(interior.begin(), interior.end(), K + f + 1);
    // The old array is released only after the new one is complete, so a failure leaves both
    // *knots and *o unchanged. The array comes from malloc because the fitting calls and their
    // caller share ownership through std::free.
    std::free(*knots);
    *knots = K;
    *o = count - (f + 1);
    return 0;
}

// The least-squares fit of a sampled run, refined against the model curve until it lies
// within tol; *out the accepted curve.
int fit_loop(General &g, gdx_UVPolyNode *node, gdx_nurb_curve **out)
{
    const int f = g.degree;
    // o is the number of control points to start from: few for short runs, and f + 4 instead of f
    // + 10 only when tol is more than a thousand times the current point tolerance.
    int o = node->count <= 9 ? f + 2 : (0.001 * g.tol > point_tol() ? f + 4 : f + 10);
    const int states_len = 5 * (f + o) + 5;
    int *states = static_cast<int *>(std::malloc(sizeof(int) * states_len));
    if (states == nullptr)
        return fail(GDX_NOMEMORY, MPM_FATAL);
    // The array carries its own length in the first element. It goes to the refinement by address,
    // so the free at the end must use the pointer as it stands then.
    states[0] = states_len;
    for (int i = 1; i < states_len; ++i)
        states[i] = 2;
    double *knots = nullptr;
    // Owns the latest successful fit until it is accepted or replaced.
    gdx_nurb_curve *previous = nullptr;
    bool knots_given = false;
    int refits = 0, fit_flags = 0, status = 0;
    // Every pass either refines (bounded by the iteration limit), repeats once after the
    // first pass's failure, or counts a refit (three in a row end the loop).
    const int pass_cap = std::max(g.limit, 1) + 8;
    for (int pass = 1;; ++pass) {
        if (pass > pass_cap) {
            status = fail(GDX_NOCONVERGE);
            break;
        }
        if (knots == nullptr)
            knots_given = false; // nothing to hand in: the fit places its own knots
        if (!knots_given) {
            std::free(knots);
            knots = nullptr;
        }
        gdx_nurb_curve *fit = nullptr;
        // Read again on every pass, because adding samples changes the node.
        double *params = node->s;
        int fit_status;
        {
            // The fit works on uv points, so the point tolerance is tied to the parameter
            // tolerance for this call. The refinement below measures in model space and needs the
            // usual value back.
            TolSetting fit_tol(point_tol(), 0.01 * g.parm_tol);
            fit_status = gdx__FitNurbCurveTol(fit_flags, node->uv, node->count, 2, &params, 1, &knots,
                                              knots_given ? 1 : 0, nullptr, 0, o, f + 1, g.parm_tol, g.model, &fit);
        }
        if (fit_status == 0) {
            free_curve(previous);
            previous = fit;
            // Knots that the refinement returns are handed to the next fit. Should it return none,
            // the check at the top of the loop clears this flag again.
            knots_given = true;
            refits = 0;
            std::free(knots);
            knots = nullptr;
            int added = 0;
            status = gdx__RefineParmFitKnotsGen(0, fit, g.surface, node->uv, node->count, node->s, g.tol, node->xyz,
                                                &states, &knots, &added);
            if (status)
                break;
            // No knots added means the fit is within tol. Clearing previous hands the curve over,
            // so that the cleanup does not free it.
            if (added == 0) {
                *out = previous;
                previous = nullptr;
                break;
            }
            if (pass >= g.limit) {
                status = fail(GDX_NOCONVERGE);
                break;
            }
            // The control point count must grow with the knots, or the next fit would be given
            // knots that do not match its order and size.
            o += added;
            continue;
        }
        if (fit_status != GDX_BADDATA && fit_status != GDX_COINPNTS) {
            // Taking one off pass makes the retry count as pass 1 again, so it uses up none of the
            // limit. The flag, no longer zero, prevents a second retry.
            if (pass == 1 && fit_flags == 0) {
                // The first pass again, once, with averaged knots.
                fit_flags = GDX_FIT_AVERAGED_KNOTS;
                std::free(knots);
                knots = nullptr;
                knots_given = false;
                --pass;
                continue;
            }
            knots_given = true;
        }
        // Reached only after a failure, so a successful averaged fit keeps its flag through the
        // refinements that follow.
        fit_flags = 0;
        // Out of refits, or coincident points: the previous fit (if any) was not within
        // tol, so it is not accepted.
        if (refits >= 3 || fit_status == GDX_COINPNTS) {
            // Coincident points are reported as such only if no fit has succeeded yet; otherwise
            // the result is plain non-convergence.
            status = fail(fit_status == GDX_COINPNTS && previous == nullptr ? GDX_COINPNTS : GDX_NOCONVERGE);
            break;
        }
        // Counts failures in a row, since a successful fit sets it back to 0.
        ++refits;
        // With samples to spare, different knots are tried first. Degree 3 and 7 control points
        // need at least 15 samples for this. In the other cases samples are added to the node,
        // which the next pass fits.
        if (refits == 1 && previous == nullptr && fit_status != GDX_BADDATA && node->count >= o + 8) {
            if ((status = rebuild_knots(node->s, node->count, f, &o, &knots)) != 0)
                break;
            knots_given = true;
        } else {
            status = gdx__DensifyProjSamplesGen(g.flags & GDX_PROJ_OPEN, g.model, g.curve, g.surface, node,
                                                knots_given ? knots : nullptr, f, o, &g.cache, g.max_dev);
            if (status)
                break;
        }
    }
    // All exits from the loop arrive here. An accepted curve has already been taken out of
    // previous.
    free_curve(previous);
    std::free(knots);
    std::free(states);
    return status;
}

// A run of three or more samples: a polyline (uv only), an interpolating quadratic (three
// to six samples) or a fitted curve.
int long_curve(General &g, gdx_UVPolyNode *node, bool lin_approx)
{
    gdx_nurb_curve *c = nullptr;
    if (lin_approx) {
        const int status = gdx__PolylineToNurbCurve(0, g.model, 1, 0.0, node->count, node->uv, g.parm_tol, &c);
        // Running out of memory keeps its own code; other failures are reported as
        // non-convergence.
        if (status == GDX_NOMEMORY)
            return status;
        if (status || c == nullptr)
            return fail(GDX_NOCONVERGE);
        return add_curve(g, c);
    }
    // Marched runs need their parameters and model points; a polyline gets by with uv alone.
    if (node->t == nullptr || node->s == nullptr || node->xyz == nullptr)
        return fail(GDX_BADDATA);
    if (node->count <= 6) {
        // Reuses the model points' storage for (u, v, 0), so xyz is no longer in model space
        // afterwards. The caller reads only uv from here on.
        for (int i = 0; i < node->count; ++i) {
            node->xyz[3 * i] = node->uv[2 * i];
            node->xyz[3 * i + 1] = node->uv[2 * i + 1];
            node->xyz[3 * i + 2] = 0.0;
        }
        const int status = gdx__FitNurbCurve(0, g.model, node->xyz, node->count, 3, nullptr, nullptr, 0, g.parm_tol,
                                             &c);
        if (status == GDX_NOMEMORY || status == GDX_BADDATA)
            return status;
        if (status || c == nullptr)
            return fail(GDX_NOCONVERGE);
        return add_curve(g, c);
    }
    if (const int status = fit_loop(g, node, &c))
        return status;
    return add_curve(g, c);
}

// One interval of the curve: its sample runs turned into curves.
int project_interval(General &g, double t0, double t1, bool lin_approx)
{
    // Frees the runs not yet popped if the function returns early.
    NodeList list;
    const int pflags = g.flags & GDX_PROJ_OPEN;
    if (lin_approx) {
        const int status = gdx__ProjectCurveViaLinApprox(pflags, g.model, g.curve, g.surface, t0, t1, &list.head,
                                                         g.max_dev, &g.cache, g.carried);
        if (status == GDX_NOMEMORY)
            return status;
        if (status)
            return fail(GDX_NOCONVERGE);
    } else if (const int status = gdx__ProjectCurveMarching(pflags, g.model, g.curve, g.surface, t0, t1, g.tol,
                                                            &list.head, g.max_dev, &g.cache, g.carried)) {
        return status;
    }
    // Has to be determined before the loop, which empties the list. Together with an interval
    // count of 1 it tells that a run is the whole curve.
    const bool single = list.head != nullptr && list.head->next == nullptr;
    double last_seg[2] = {0.0, 0.0};
    for (bool first = true; list.head != nullptr; first = false) {
        gdx_UVPolyNode *node = list.pop();
        int status = 0;
        if (node->count == 2) {
            Travel travel;
            const double *a = node->uv, *b = node->uv + 2;
            // Directions matter only for choosing a seam side, so an open surface skips the
            // evaluations.
            if (g.closed[0] || g.closed[1]) {
                // Between linear runs the last segment of the previous run gives the arrival
                // direction. The first run has none before it and takes the curve's tangent from
                // the left, which at a corner belongs to the preceding interval.
                if (lin_approx && !first) {
                    travel.in[0] = last_seg[0];
                    travel.in[1] = last_seg[1];
                } else {
                    status = curve_dir(g, node->t ? node->t[0] : t0, true, a, travel.in);
                }
                if (status == 0) {
                    // The current node is already popped, so list.head is the run that follows;
                    // its first segment shows where the curve goes next.
                    if (lin_approx && list.head != nullptr) {
                        travel.out[0] = list.head->uv[2] - list.head->uv[0];
                        travel.out[1] = list.head->uv[3] - list.head->uv[1];
                    } else {
                        status = curve_dir(g, node->t ? node->t[1] : t1, false, b, travel.out);
                    }
                }
            }
            if (status == 0)
                status = two_point_curve(g, node, g.interval_count == 1 && single, travel);
        } else if (node->count > 2) {
            status = long_curve(g, node, lin_approx);
        }
        const int n = node->count;
        // Taken from the samples as projected, not from the ends moved by two_point_curve, and
        // skipped for a single sample, which has no segment.
        if (n >= 2) {
            last_seg[0] = node->uv[2 * n - 2] - node->uv[2 * n - 4];
            last_seg[1] = node->uv[2 * n - 1] - node->uv[2 * n - 3];
        }
        // Freed before the status is tested, as the list no longer owns this node.
        free_node(node);
        if (status)
            return status;
    }
    return 0;
}

// Where the ends of two pieces count as meeting: a tenth of each bounded extent, or of
// the pieces' own extent across an unbounded one.
void meet_tolerances(const General &g, double tol[2])
{
    for (int d = 0; d < 2; ++d) {
        const double lo = g.range[2 * d], hi = g.range[2 * d + 1];
        // A bound of FLT_MAX or beyond counts as unbounded. A bounded range [0, 5] gives a
        // tolerance of 0.5.
        if (std::fabs(lo) < FLT_MAX && std::fabs(hi) < FLT_MAX) {
            tol[d] = 0.1 * (hi - lo);
            continue;
        }
        // Without finite bounds the spread of all control points stands in. Pieces that are
        // constant in this direction have no spread, so seam_tol keeps the tolerance above zero.
        double mn = DBL_MAX, mx = -DBL_MAX;
        for (const gdx_nurb_curve *c : g.produced.items)
            for (int i = 0; i < c->num_of_ctrl_pts; ++i) {
                const double *cp = c->ctrl_pts + 4 * i;
                const double x = cp[d] / (c->rational && cp[3] != 0.0 ? cp[3] : 1.0);
                mn = std::min(mn, x);
                mx = std::max(mx, x);
            }
        tol[d] = 0.1 * std::max(mx - mn, g.seam_tol);
    }
}

bool meets(const double a[2], const double b[2], const double tol[2])
{
    return std::fabs(a[0] - b[0]) <= tol[0] && std::fabs(a[1] - b[1]) <= tol[1];
}

void reverse(gdx_nurb_curve *c)
{
    gdx__ReverseNurbArrays(c->knots, c->num_of_knots, c->degree, c->ctrl_pts, c->num_of_ctrl_pts, 4, nullptr, 0,
                           c->bounds);
}

// The produced pieces grouped where they meet (newest first), each group joined into one
// curve, in curve order.
int group_and_join(General &g, Curves &results)
{
    // At least one piece must have been produced, as the last item is read unconditionally. Each
    // piece moves out of g.produced, leaving null behind, so that it has one owner.
    double tol[2];
    meet_tolerances(g, tol);
    std::vector<std::vector<gdx_nurb_curve *>> groups; // newest group first, each newest first
    auto &items = g.produced.items;
    const int N = static_cast<int>(items.size());
    try {
        groups.push_back({items[N - 1]});
        items[N - 1] = nullptr;
        // Walks from the newest piece to the oldest. A is the oldest member of the current group,
        // and B comes just before it along the curve.
        for (int i = N - 2; i >= 0; --i) {
            gdx_nurb_curve *A = groups.back().back(), *B = items[i];
            items[i] = nullptr;
            auto &group = groups.back();
            double As[2], Ae[2], Bs[2], Be[2];
            end_point(A, false, As);
            end_point(A, true, Ae);
            end_point(B, false, Bs);
            end_point(B, true, Be);
            // The normal case: B ends where A starts.
            if (meets(As, Be, tol)) {
                group.push_back(B);
            } else if (group.size() == 1 && i == 0) {
                // When the oldest piece faces a group of one, no reversal is tried. Two pieces are
                // therefore joined as they run or left separate.
                groups.push_back({B});
            } else if (meets(As, Bs, tol)) {
                // B starts where A starts, so it runs backwards and is turned round.
                reverse(B);
                group.push_back(B);
            } else if (group.size() == 1 && meets(Ae, Be, tol)) {
                // A may be reversed only while alone in its group; otherwise the join to its newer
                // neighbour would break. Once reversed, it starts where B ends.
                reverse(A);
                group.push_back(B);
            } else {
                groups.push_back({B});
            }
        }
        // Reserving here, inside the try, lets the push_back calls below run without allocating.
        results.items.reserve(groups.size());
    } catch (const std::bad_alloc &) {
        for (auto &group : groups)
            for (gdx_nurb_curve *&c : group)
                free_curve(c);
        return fail(GDX_NOMEMORY, MPM_FATAL);
    }
    int status = 0;
    // Groups and their members were collected newest first, so both orders are turned round to
    // give curve order.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        auto &group = *it;
        if (status == 0 && group.size() == 1) {
            results.items.push_back(group[0]);
            group[0] = nullptr;
            continue;
        }
        // After a failed join the loop still runs on, so that the remaining groups are freed.
        if (status == 0) {
            std::reverse(group.begin(), group.end());
            gdx_nurb_curve *joined = nullptr;
            // Joins with the tolerance the caller set, not the one general_path may have lowered.
            status = gdx_JoinNurbCurves(0, g.model, static_cast<int>(group.size()), group.data(),
                                        g.caller_point_tol, &joined);
            if (status == 0)
                results.items.push_back(joined);
        }
        // The join makes a new curve, so its inputs are freed whether or not it succeeded.
        for (gdx_nurb_curve *&c : group)
            free_curve(c);
    }
    for (int i = 0; status == 0 && i < static_cast<int>(results.items.size()); ++i)
        status = gdx__ClampParmCurveToBoundsGen(0, results.items[i], g.surface);
    return status;
}

// The ends of a closed curve's parameter curves brought together, or onto opposite
// bounds of a seam.
int close_ends(const General &g, Curves &results)
{
    int closed = 0;
    if (const int status = gdx_IsCurveClosed(0, g.curve, &closed))
        return status;
    if (!closed || results.items.empty())
        return 0;
    // With a single result these are the same curve, whose two ends are then adjusted.
    gdx_nurb_curve *first = results.items.front(), *last = results.items.back();
    double P[2], Q[2];
    end_point(first, false, P);
    end_point(last, true, Q);
    // Ends this close differ only by projection error, so both take the mean and meet exactly.
    if (mth_Distance(2, P, Q) <= g.seam_tol) {
        const double mean[2] = {(P[0] + Q[0]) / 2, (P[1] + Q[1]) / 2};
        set_end_point(first, false, mean);
        set_end_point(last, true, mean);
        // One curve closes on itself; several close only as a chain, so none of them is marked.
        if (results.items.size() == 1)
            first->closed = 1;
        return 0;
    }
    for (int d = 0; d < 2; ++d) {
        if (!g.closed[d])
            continue;
        const double lo = g.range[2 * d], hi = g.range[2 * d + 1];
        auto near_lo = [&](double x) { return std::fabs(x - lo) <= g.seam_tol; };
        auto near_hi = [&](double x) { return std::fabs(x - hi) <= g.seam_tol; };
        // Opposite bounds mean that the curve goes once round the closed direction: its ends meet
        // on the surface but not in uv.
        if (!((near_lo(P[d]) && near_hi(Q[d])) || (near_hi(P[d]) && near_lo(Q[d]))))
            continue;
        const int o = 1 - d;
        // The other coordinate takes the mean and this one the exact bound. For u in [0, 6.28],
        // ends (0.0001, 2.000) and (6.2799, 2.002) become (0, 2.001) and (6.28, 2.001), given that
        // 0.0001 is within seam_tol.
        const double mean = (P[o] + Q[o]) / 2;
        P[o] = Q[o] = mean;
        P[d] = near_lo(P[d]) ? lo : hi;
        Q[d] = near_lo(Q[d]) ? lo : hi;
        set_end_point(first, false, P);
        set_end_point(last, true, Q);
        return 0;
    }
    return 0;
}

int general_path(General &g, Curves &results)
{
    // Keeps the point tolerance well below the fit tolerance, and only ever lowers it. With tol
    // 0.01 and a caller's value of 0.001 it becomes 0.0001.
    if (0.01 * g.tol < g.caller_point_tol)
        point_tol() = 0.01 * g.tol;
    {
        // Poles are looked for with ten times the point tolerance, in this block only.
        TolSetting raised(point_tol(), 10.0 * point_tol());
        if (const int status = gdx_GetSurfacePoles(0, g.surface, &g.poles))
            return status;
    }
    double (*pieces)[2] = nullptr;
    char *classes = nullptr;
    int count = 0;
    int status = gdx__ClassifyCurveIntervals(0, g.curve, point_tol(), &pieces, &classes, &count);
    // Set before the intervals are projected, because two_point_curve and project_interval read
    // it.
    g.interval_count = count;
    *g.max_dev = 0.0;
    // Intervals of class 1 take the linear approximation, the others are marched.
    for (int i = 0; status == 0 && i < count; ++i)
        status = project_interval(g, pieces[i][0], pieces[i][1], classes[i] == 1);
    // Freed before the status is looked at, so a failed interval does not leak them.
    std::free(pieces);
    std::free(classes);
    if (status)
        return status;
    // Every run may have been dropped as degenerate; group_and_join needs at least one curve.
    if (g.produced.items.empty())
        return fail(GDX_NOCURVE);
    if ((status = group_and_join(g, results)) != 0)
        return status;
    return close_ends(g, results);
}

// The results handed back: each with the surface's origin (mda_SetOrigPtr with
// origin_flags; none below 0), stored under GDX_PROJCRV_STORE.
int hand_back(int flags, db_ptr surface, Curves &results, int origin_flags, gdx_ProjCurve **curves, int *count)
{
    // The surface is locked just long enough to copy its origin, and released before anything is
    // stored.
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, surface, &record))
        return status;
    const db_ptr origin = static_cast<const mda_EntityHeader *>(record)->origin;
    if (const int status = lock.Release(0))
        return status;
    const int n = static_cast<int>(results.items.size());
    // At least one element is requested, because malloc(0) may return null and would look like a
    // lack of memory.
    auto *out = static_cast<gdx_ProjCurve *>(std::malloc(sizeof(gdx_ProjCurve) * std::max(n, 1)));
    if (out == nullptr)
        return fail(GDX_NOMEMORY, MPM_FATAL);
    // The plane route passes -1, as its curve has already been given the plane's origin.
    for (int i = 0; origin_flags >= 0 && i < n; ++i)
        mda_SetOrigPtr(origin_flags, results.items[i], origin);
    if (flags & GDX_PROJCRV_STORE) {
        for (int i = 0; i < n; ++i) {
            db_ptr handle = MDA_NULL_PTR;
            if (const int status = mda_AddEntity(0, results.items[i], &handle)) {
                // Storing is all or nothing: curves already stored are deleted again. The one that
                // failed and those after it still belong to results, which frees them.
                for (int k = 0; k < i; ++k)
                    gdx_DeleteEntityTree(0, out[k].handle);
                std::free(out);
                return status;
            }
            // results must let go of the record once it has been stored.
            results.items[i] = nullptr;
            out[i].handle = handle;
        }
    } else {
        // Ownership of each record passes to the caller. Only the field that matches the flag is
        // set in an element.
        for (int i = 0; i < n; ++i) {
            out[i].record = results.items[i];
            results.items[i] = nullptr;
        }
    }
    *curves = out;
    *count = n;
    return 0;
}

// Multiplies in 64 bits and clamps to 1..INT_MAX, so the cast to int cannot overflow. 50 points
// and a limit of 100 give 100000; 3000000 points give 6000000000, cut to 2147483647. A limit of 0
// or less gives 1.
long long saturated_limit(int ctrl_pts, int limit)
{
    const long long product = static_cast<long long>(ctrl_pts) * limit * 20;
    return std::clamp<long long>(product, 1, INT_MAX);
}

// Tries the special cases in order: NURB curve on NURB surface, curve shrunk to a point, plane,
// and only then the general path. The order matters, since each case returns when it applies.
int project(int flags, int model, db_ptr surface, db_ptr curve, double tol, int limit, int degree,
            gdx_ProjCurve **curves, int *count, double *max_dev)
{
    if (degree < 1 || degree > kMaxFitDegree)
        return mpm_IssueMessage(0, GDX_BAD_FIT_DEGREE, MPM_ERROR, degree, kMaxFitDegree + 1);
    if (gdx_TypeCode(mda_GetEntityTF(surface)) == GDX_NURB_SURF &&
        gdx_TypeCode(mda_GetEntityTF(curve)) == GDX_NURB_CURVE) {
        void *srec = nullptr, *crec = nullptr;
        // Both records stay locked during the call, which works on them directly.
        mda_LockGuard slock, clock;
        if (const int status = slock.Lock(0, surface, &srec))
            return status;
        if (const int status = clock.Lock(0, curve, &crec))
            return slock.Release(status);
        const auto *c = static_cast<const gdx_nurb_curve *>(crec);
        const int c_limit = static_cast<int>(saturated_limit(c->num_of_ctrl_pts, limit));
        int status = gdx__ProjectNurbToNurbSurf(flags, model, static_cast<const gdx_nurb_surf *>(srec), c, tol,
                                                c_limit, degree, curves, count, max_dev);
        status = clock.Release(status);
        return slock.Release(status);
    }

    General g;
    g.flags = flags;
    g.model = model;
    g.surface = surface;
    g.curve = curve;
    g.tol = tol;
    g.limit = limit;
    g.degree = degree;
    g.max_dev = max_dev;
    // Copied before general_path changes the shared values, as later steps need the caller's
    // settings.
    g.parm_tol = parm_tol();
    g.caller_point_tol = point_tol();
    g.seam_tol = 100.0 * g.parm_tol;
    if (const int status = gdx_GetSurfaceRange(0, surface, g.range))
        return status;
    if (const int status = gdx_GetCurveRange(0, curve, g.crange))
        return status;
    if (!(flags & GDX_PROJ_OPEN))
        if (const int status = gdx_IsSurfaceClosed(0, surface, &g.closed[0], &g.closed[1]))
            return status;

    Curves results;
    int degenerate = 0;
    // A curve no larger than the point tolerance becomes a single parameter point, found by
    // projecting its start.
    if (const int status = gdx__IsCurveDegenerate(0, curve, point_tol(), &degenerate))
        return status;
    if (degenerate) {
        double D[1][3], foot[3], u = 0.0, v = 0.0;
        if (const int status = gdx_EvalCurveDerivs(0, curve, g.crange[0], 0, D))
            return status;
        const int status = gdx__ProjectPointSurfaceDb(GDX_PROJ_SEARCH | (flags & GDX_PROJ_OPEN), model, surface,
                                                      &g.cache, D[0], 0.0, 0.0, 15, foot, &u, &v);
        // GDX_NOCONVERGE is not treated as a failure here; the u and v left by the search are
        // used.
        if (status != 0 && status != GDX_NOCONVERGE)
            return status;
        const double p[3] = {u, v, 0.0};
        gdx_nurb_curve *c = nullptr;
        if (const int made = gdx_MakeNurbPoint(0, model, p, &c))
            return made;
        results.items.push_back(c);
        const int handed = hand_back(flags, surface, results, 0, curves, count);
        if (handed == 0)
            *max_dev = mth_Distance(3, D[0], foot);
        return handed;
    }

    int curve_degree = 0;
    if (const int status = gdx_GetCurveDegree(0, curve, &curve_degree))
        return status;
    // The plane result copies the curve's control points and so keeps its degree. Under
    // GDX_PROJCRV_PLANE_BY_DEGREE a curve of degree 5 with a fit degree of 3 therefore goes to the
    // general path, where it is fitted.
    if (!((flags & GDX_PROJCRV_PLANE_BY_DEGREE) && curve_degree > degree)) {
        gdx_ProjCurve plane_curve{};
        double dev = 0.0;
        // Called with flags 0 so that it returns a record; hand_back then does any storing, as for
        // the other routes.
        const int status = gdx__ProjectCurveToPlane(0, model, curve, surface, &plane_curve, &dev);
        if (status == 0) {
            results.items.push_back(plane_curve.record);
            const int handed = hand_back(flags, surface, results, -1, curves, count);
            if (handed == 0)
                *max_dev = dev;
            return handed;
        }
        // Only GDX_NOPLANE leads on to the general path. Any other failure on a planar surface
        // ends the call.
        if (status != GDX_NOPLANE)
            return status;
    }

    double dev = 0.0;
    g.max_dev = &dev;
    if (const int status = general_path(g, results))
        return status;
    // max_dev is written only after the curves have been handed over.
    const int handed = hand_back(flags, surface, results, 1, curves, count);
    if (handed == 0)
        *max_dev = dev;
    return handed;
}

} // namespace

// On success the caller owns the malloc'd array in *curves. On failure, past the null checks, the
// general, plane and point routes leave it null with a count of 0.
int gdx__ProjectCurveToSurf(int flags, int model, db_ptr surface, db_ptr curve, double tol, int limit, int fit_degree,
                            gdx_ProjCurve **curves, int *count, double *max_dev)
{
    // gdx_Tolerances is tested too, because the holder below reads through it at once.
    if (curves == nullptr || count == nullptr || max_dev == nullptr || gdx_Tolerances == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *curves = nullptr;
    *count = 0;
    // Stands outside the try, so the tolerances are restored on a normal return and after an
    // exception alike.
    SavedPointTols saved;
    try {
        return project(flags, model, surface, curve, tol, limit, fit_degree, curves, count, max_dev);
    } catch (const std::bad_alloc &) {
        // Keeps allocation failures from the vectors from leaving as exceptions; callers see a
        // status code.
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
}
