// gdx__ProjectCurveMarching - one interval of a model-space curve projected onto a surface by dense sampling, as runs of uv samples.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "gdx_private.h"
#include "gpj_private.h"

namespace {

// The caller's grid cache is freed on the error exits.
struct CacheOnError {
    // Points at the caller's own pointer, so that it can be cleared together with the release.
    gdx_rect_mesh **cache;
    // Set after success, which leaves the cache to the caller for the next interval.
    bool done = false;
    ~CacheOnError()
    {
        if (!done && cache != nullptr && *cache != nullptr) {
            mda_FreeMem(0, *cache);
            *cache = nullptr;
        }
    }
};

// The samples of one node while it is worked on.
struct Samples {
    std::vector<double> uv, t, xyz; // 2, 1 and 3 doubles a sample
    int Count() const { return static_cast<int>(t.size()); }
};

int no_memory() { return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL); }

// A node with curve data from the samples [a, b] of the arrays (b - a + 1 of them), or
// from two samples only.
gdx_UVPolyNode *make_node(const Samples &s, const std::vector<int> &pick, const double (*uv_override)[2])
{
    // pick holds sample indices, while uv_override is indexed by position in the node. Fit
    // parameters are left for FinishNode to write. A null result means no memory.
    const int n = static_cast<int>(pick.size());
    gdx_UVPolyNode *node = gdx__NewUVPolyNode(n, 1);
    if (node == nullptr)
        return nullptr;
    for (int k = 0; k < n; ++k) {
        const int i = pick[k];
        node->uv[2 * k] = uv_override ? uv_override[k][0] : s.uv[2 * i];
        node->uv[2 * k + 1] = uv_override ? uv_override[k][1] : s.uv[2 * i + 1];
        node->t[k] = s.t[i];
        for (int c = 0; c < 3; ++c)
            node->xyz[3 * k + c] = s.xyz[3 * i + c];
    }
    return node;
}

// Carries parameters only, without curve data; used for passages along a pole side, where the
// curve itself stands still.
gdx_UVPolyNode *uv_node(const double a[2], const double b[2])
{
    gdx_UVPolyNode *node = gdx__NewUVPolyNode(2, 0);
    if (node != nullptr) {
        node->uv[0] = a[0], node->uv[1] = a[1];
        node->uv[2] = b[0], node->uv[3] = b[1];
    }
    return node;
}

bool near_value(double x, double bound, double tol) { return std::fabs(x - bound) <= tol; }

// Whether uv lies on a pole side, within the bound tolerances.
bool on_pole(const gdx__ProjPieceFrame &f, const double *uv)
{
    // Only the side value 1 counts as a pole here, whereas the start side test in Run accepts any
    // nonzero value.
    return (f.poles.side[GDX_POLE_V_MIN] == 1 && near_value(uv[1], f.range[2], f.near[1])) ||
           (f.poles.side[GDX_POLE_U_MAX] == 1 && near_value(uv[0], f.range[1], f.near[0])) ||
           (f.poles.side[GDX_POLE_V_MAX] == 1 && near_value(uv[1], f.range[3], f.near[1])) ||
           (f.poles.side[GDX_POLE_U_MIN] == 1 && near_value(uv[0], f.range[0], f.near[0]));
}

// The end rules of a projection of a whole closed curve: its last sample comes back to
// its first, on the far bound where the run goes round a closed direction.
void close_whole_curve(const gdx__ProjPieceFrame &f, gdx_UVPolyNode *first, gdx_UVPolyNode *last)
{
    // p and q point into the nodes, so assigning to them moves the first and the last sample. Both
    // are the same node when the curve gave a single piece.
    double *p = first->uv;
    double *q = last->uv + 2 * (last->count - 1);
    if (first->xyz != nullptr && last->xyz != nullptr)
        for (int c = 0; c < 3; ++c)
            last->xyz[3 * (last->count - 1) + c] = first->xyz[c];
    // On the closed range 0 to 1 with p = 0 and q = 0.97, q becomes 1 and not 0, so that the run
    // does not jump back across the range. If only q is on a bound, p moves to the opposite one.
    // In all other cases q takes the value of p.
    if (last->count != 2 || first != last) {
        for (int d = 0; d < 2; ++d) {
            const double lo = f.range[2 * d], hi = f.range[2 * d + 1], span = 0.4 * (hi - lo);
            if (!f.closed[d]) {
                q[d] = p[d];
                continue;
            }
            const bool p_lo = near_value(p[d], lo, f.near[d]), p_hi = near_value(p[d], hi, f.near[d]);
            const bool q_lo = near_value(q[d], lo, f.near[d]), q_hi = near_value(q[d], hi, f.near[d]);
            if (p_lo && hi - q[d] <= span)
                q[d] = hi;
            else if (p_hi && q[d] - lo <= span)
                q[d] = lo;
            else if (q_lo && hi - p[d] <= span)
                p[d] = hi;
            else if (q_hi && p[d] - lo <= span)
                p[d] = lo;
            else
                q[d] = p[d];
        }
        return;
    }
    // A single straight run: the varying parameter of a closed direction goes round by
    // whole periods.
    int d = -1;
    // Picks the closed direction that varies while the other is constant. A slanted run matches
    // neither case and keeps its ends.
    if (p[1] != q[1] && p[0] == q[0] && f.closed[1])
        d = 1;
    else if (p[1] == q[1] && f.closed[0])
        d = 0;
    if (d < 0)
        return;
    const double lo = f.range[2 * d], hi = f.range[2 * d + 1], period = hi - lo;
    // A run that starts on a bound goes round exactly once, to the opposite bound.
    if (p[d] == lo) {
        q[d] = hi;
    } else if (p[d] == hi) {
        q[d] = lo;
    } else {
        const double gap = std::fabs(q[d] - p[d]);
        // With period 1, p = 0.3 and q = 1.28 the gap 0.98 is nearest to one period, so q becomes
        // 1.3; for q = -0.68 it becomes -0.7. A gap that fits none of 0 to 4 periods leaves q
        // alone.
        for (int m = 0; m <= 4; ++m)
            if (std::fabs(gap - m * period) <= 0.2 * period) {
                q[d] = q[d] >= p[d] ? p[d] + m * period : p[d] - m * period;
                break;
            }
    }
}

// Holds the state of one interval while it is projected. Run fills the surface frame, the curve
// range and the straightness tolerances first; MakePieceNode, Spread and FinishNode read them and
// cannot be used before that. An object serves for one call of Run.
class Marching {
public:
    // Of the caller's flags only GDX_PROJ_OPEN is kept; the other bits are added call by call.
    Marching(int flags, int model, db_ptr curve, db_ptr surface, double t0, double t1, double tol,
             gdx_rect_mesh **cache)
        : pflags_(flags & GDX_PROJ_OPEN), model_(model), curve_(curve), surface_(surface), t0_(t0), t1_(t1),
          tol_(tol), cache_(cache)
    {
    }
    int Run(gdx_UVPolyNode **head, double *max_dev, double carried[2]);

private:
    int Tangent(int flags, double t, double out[3])
    {
        double D[2][3];
        if (int status = gdx_EvalCurveDerivs(flags, curve_, t, 1, D))
            return status;
        for (int c = 0; c < 3; ++c)
            out[c] = D[1][c];
        return 0;
    }
    int MakePieceNode(Samples &s, int a, int b, gdx_UVPolyNode **out);
    int FinishNode(gdx_UVPolyNode **slot);
    int Spread(Samples &s, bool start_pole, bool end_pole);

    int pflags_, model_;
    db_ptr curve_, surface_;
    double t0_, t1_, tol_;
    gdx_rect_mesh **cache_;
    gdx__ProjPieceFrame f_{};
    gdx_CurveRange cr_{};
    // Tolerances for calling a run straight, also handed to the seam split; ten times the bound
    // tolerances of u and v.
    double tu_ = 0.0, tv_ = 0.0;
};

// A piece of samples a..b: two points when it runs straight in uv (its unwrapped ends),
// else all of them.
int Marching::MakePieceNode(Samples &s, int a, int b, gdx_UVPolyNode **out)
{
    const int n = b - a + 1;
    std::vector<double> work(2 * static_cast<std::size_t>(n));
    int jumps[2];
    const auto *uv = reinterpret_cast<const double(*)[2]>(s.uv.data() + 2 * a);
    auto *w = reinterpret_cast<double(*)[2]>(work.data());
    // The unwrapped copy goes to the straightness test and supplies the ends of a straight piece.
    // The samples in s keep their jumps.
    gdx__UnwrapProjPiece(f_, n, uv, w, jumps);
    std::vector<int> pick;
    if (gdx__IsStraightProjPiece(f_, n, w, jumps, &tu_, &tv_)) {
        const double ends[2][2] = {{w[0][0], w[0][1]}, {w[n - 1][0], w[n - 1][1]}};
        // A straight run of samples 3 to 40 becomes a node of two: parameters and points from
        // samples 3 and 40, uv from the unwrapped ends, which may lie outside the surface range.
        pick = {a, b};
        *out = make_node(s, pick, ends);
    } else {
        // A curved piece keeps its uv as sampled; jumps across a seam are dealt with later by the
        // seam split and FinishNode.
        for (int i = a; i <= b; ++i)
            pick.push_back(i);
        *out = make_node(s, pick, nullptr);
    }
    return *out ? 0 : no_memory();
}

// Long steps of a node split into powers of two: at a pole end along a quadratic Bezier
// in uv, elsewhere by new curve samples projected onto the surface.
int Marching::Spread(Samples &s, bool start_pole, bool end_pole)
{
    // Needs at least two samples, since the mean divides by n - 1. Steps are measured in uv, not
    // in model space.
    const int n = s.Count();
    std::vector<double> len(n - 1);
    double mean = 0.0;
    for (int i = 0; i + 1 < n; ++i) {
        len[i] = std::hypot(s.uv[2 * i + 2] - s.uv[2 * i], s.uv[2 * i + 3] - s.uv[2 * i + 1]);
        mean += len[i];
    }
    mean /= n - 1;
    std::vector<int> parts(n - 1, 1);
    bool any = false;
    for (int i = 0; i + 1 < n; ++i)
        if (len[i] > 2.0 * mean) {
            // With a mean of 1, a step of 5 exceeds 2 and 4 but not 8, so it is cut in four and
            // three samples are added. The bound on r ends the loop for extreme lengths.
            int r = 1;
            while (len[i] > 2.0 * mean * r && r < (1 << 20))
                r *= 2;
            parts[i] = r;
            any = true;
        }
    if (!any)
        return 0;
    // The result grows in a separate set because A and B point into s.uv, which must not be
    // reallocated meanwhile.
    Samples out;
    const double *R = f_.range;
    for (int i = 0; i + 1 < n; ++i) {
        out.uv.insert(out.uv.end(), {s.uv[2 * i], s.uv[2 * i + 1]});
        out.t.push_back(s.t[i]);
        out.xyz.insert(out.xyz.end(), {s.xyz[3 * i], s.xyz[3 * i + 1], s.xyz[3 * i + 2]});
        const int r = parts[i];
        if (r == 1)
            continue;
        const double *A = &s.uv[2 * i], *B = &s.uv[2 * i + 2];
        // Near a pole, equal distances in uv are very unequal in model space and a projection
        // there fixes one parameter poorly, so the uv path is constructed instead of projected.
        const bool bezier = (i == 0 && start_pole) || (i == n - 2 && end_pole);
        double mid[2] = {0.0, 0.0};
        bool have_mid = false;
        if (bezier) {
            // The pole end's tangent runs along the segment's main direction; the other
            // end's is the curve tangent there, in uv.
            const int far = i == 0 ? i + 1 : i;
            const double *P = i == 0 ? A : B, *Q = i == 0 ? B : A;
            double tan[3], du = 0.0, dv = 0.0;
            if (int status = Tangent(0, s.t[far], tan))
                return status;
            if (int status = gdx__ModelVecToParmDirGen(pflags_, surface_, Q[0], Q[1], tan, &du, &dv))
                return status;
            // The unit axis along which the step changes most: a change of (0.5, 0.1) gives (1,
            // 0).
            const double pole_dir[2] = {std::fabs(B[0] - A[0]) >= std::fabs(B[1] - A[1]) ? 1.0 : 0.0,
                                        std::fabs(B[0] - A[0]) >= std::fabs(B[1] - A[1]) ? 0.0 : 1.0};
            double qd[2] = {du, dv};
            const double ql = std::hypot(du, dv);
            if (ql > 0.0) {
                qd[0] /= ql, qd[1] /= ql;
                double t0 = 0.0, t1 = 0.0;
                // The middle control point is where the two end tangents meet. If they give no
                // intersection, or the curve tangent has no length in uv, the step is divided
                // along its straight chord.
                have_mid = mth_Intersect2DLines(0x2, gdx_Tolerances->PARALLEL_LINES_TOL, P, pole_dir, Q, qd, &t0,
                                                &t1, mid) == 0;
            }
        }
        for (int k = 1; k < r; ++k) {
            const double w = static_cast<double>(k) / r;
            const double tk = s.t[i] + w * (s.t[i + 1] - s.t[i]);
            double uv[2], foot[3], tt = tk;
            if (bezier) {
                if (have_mid) {
                    // At w = 0.5 the weights are 0.25, 0.5 and 0.25; at the ends of the step the
                    // curve would pass through A and B.
                    for (int c = 0; c < 2; ++c)
                        uv[c] = (1 - w) * (1 - w) * A[c] + 2 * w * (1 - w) * mid[c] + w * w * B[c];
                } else {
                    for (int c = 0; c < 2; ++c)
                        uv[c] = A[c] + w * (B[c] - A[c]);
                }
                // The middle control point may lie outside the range and pull the curve over a
                // bound, where the surface must not be evaluated.
                uv[0] = std::fmin(std::fmax(uv[0], R[0]), R[1]);
                uv[1] = std::fmin(std::fmax(uv[1], R[2]), R[3]);
                if (int status = gdx_EvalSurfPoint(0, surface_, uv[0], uv[1], foot))
                    return status;
                double cp[3];
                // The sample was chosen in uv, so its curve parameter has to be found afterwards,
                // starting from the evenly divided tk. Failure to converge is accepted and tt used
                // as it stands.
                const int status = gdx_ProjectPointCurve(pflags_, curve_, foot, tk, 15, cp, &tt);
                if (status != 0 && status != static_cast<int>(GDX_NOCONVERGE))
                    return status;
            } else {
                double C[2][3];
                if (int status = gdx_EvalCurveDerivs(0, curve_, tk, 0, C))
                    return status;
                // The starting values lie one below the range, so no neighbour's uv is offered as
                // a guess and the search has to find the foot.
                double u = R[0] - 1.0, v = R[2] - 1.0;
                const int status = gdx__ProjectPointSurfaceDb(pflags_ | GDX_PROJ_SEARCH, model_, surface_, cache_,
                                                              C[0], R[0] - 1.0, R[2] - 1.0, 15, foot, &u, &v);
                if (status != 0 && status != static_cast<int>(GDX_NOCONVERGE))
                    return status;
                uv[0] = u, uv[1] = v;
            }
            out.uv.insert(out.uv.end(), {uv[0], uv[1]});
            out.t.push_back(tt);
            out.xyz.insert(out.xyz.end(), {foot[0], foot[1], foot[2]});
        }
    }
    // The loop writes the left end of each step, so the final sample is still to be added.
    out.uv.insert(out.uv.end(), {s.uv[2 * n - 2], s.uv[2 * n - 1]});
    out.t.push_back(s.t[n - 1]);
    out.xyz.insert(out.xyz.end(), {s.xyz[3 * n - 3], s.xyz[3 * n - 2], s.xyz[3 * n - 1]});
    s = std::move(out);
    return 0;
}

// Fit parameters, spreading of long steps, seam jumps put onto the bounds and coincident
// samples merged; the node in *slot is replaced by its finished form.
int Marching::FinishNode(gdx_UVPolyNode **slot)
{
    // On success *slot holds the finished node, linked to the same successor, and the old node has
    // been freed if it was replaced. Callers must therefore read the node through the slot again
    // and keep no pointer to it.
    gdx_UVPolyNode *node = *slot;
    const int n0 = node->count;
    if (n0 == 2) {
        // A node without curve data needs no fit parameters.
        if (node->t == nullptr)
            return 0;
        // In a block made for two samples the uv take places 0 to 3, t 4 and 5, s 6 and 7, and xyz
        // start at 8. Other offsets show arrays left over from a longer run.
        if (node->t != node->uv + 4 || node->s != node->uv + 6 || node->xyz != node->uv + 8) {
            // A run shortened by the seam split: its arrays go into a block of its size.
            gdx_UVPolyNode *fresh = gdx__NewUVPolyNode(2, 1);
            if (fresh == nullptr)
                return no_memory();
            std::copy(node->uv, node->uv + 4, fresh->uv);
            std::copy(node->t, node->t + 2, fresh->t);
            std::copy(node->xyz, node->xyz + 6, fresh->xyz);
            fresh->next = node->next;
            *slot = fresh;
            std::free(node->uv);
            std::free(node);
            node = fresh;
        }
        node->s[0] = 0.0, node->s[1] = 1.0;
        return 0;
    }
    Samples s;
    s.uv.assign(node->uv, node->uv + 2 * n0);
    s.t.assign(node->t, node->t + n0);
    s.xyz.assign(node->xyz, node->xyz + 3 * n0);
    if (int status = Spread(s, on_pole(f_, &s.uv[0]), on_pole(f_, &s.uv[2 * n0 - 2])))
        return status;
    int n = s.Count();
    for (int d = 0; d < 2; ++d) {
        if (!f_.closed[d])
            continue;
        const double lo = f_.range[2 * d], hi = f_.range[2 * d + 1];
        // The two end samples are left alone. On the range 0 to 1, a sample at 0.98 after one at
        // 0.02 is set to 0. The next one is then compared with that corrected value, so a whole
        // stretch beyond the seam ends up on the bound.
        for (int i = 1; i + 1 < n; ++i) {
            const double prev = s.uv[2 * (i - 1) + d];
            if (std::fabs(s.uv[2 * i + d] - prev) > 0.7 * (hi - lo))
                s.uv[2 * i + d] = prev < 0.5 * (lo + hi) ? lo : hi;
        }
    }
    // Fit parameters are the accumulated uv length scaled to 0 to 1: steps of 1, 1 and 2 give 0,
    // 0.25, 0.5 and 1. A run of no length gets evenly spaced values, which also avoids a division
    // by zero.
    std::vector<double> fit(n, 0.0);
    for (int i = 1; i < n; ++i)
        fit[i] = fit[i - 1] + std::hypot(s.uv[2 * i] - s.uv[2 * i - 2], s.uv[2 * i + 1] - s.uv[2 * i - 1]);
    const double total = fit[n - 1];
    for (int i = 1; i < n; ++i)
        fit[i] = total > 0.0 ? fit[i] / total : static_cast<double>(i) / (n - 1);
    // Set outright so that rounding cannot leave the end short of 1.
    fit[n - 1] = 1.0;
    // Coincident samples: the later one goes, the last one stays (its predecessor goes).
    std::vector<int> keep;
    keep.push_back(0);
    for (int i = 1; i < n; ++i) {
        if (fit[i] - fit[keep.back()] <= gdx_Tolerances->ZERO_TOL) {
            // With fit values 0, 0.4, 1, 1 the last sample replaces the third, and samples 0, 1
            // and 3 are kept. If only the first sample has been kept so far, the last is added
            // even when coincident, so the node still has two.
            if (i == n - 1 && keep.size() >= 2) {
                keep.back() = i;
                for (int j = i + 1; j < n; ++j)
                    keep.push_back(j);
                break;
            }
            if (i != n - 1)
                continue;
        }
        keep.push_back(i);
    }
    gdx_UVPolyNode *fresh = gdx__NewUVPolyNode(static_cast<int>(keep.size()), 1);
    if (fresh == nullptr)
        return no_memory();
    for (std::size_t k = 0; k < keep.size(); ++k) {
        const int i = keep[k];
        fresh->uv[2 * k] = s.uv[2 * i], fresh->uv[2 * k + 1] = s.uv[2 * i + 1];
        fresh->t[k] = s.t[i];
        // No rescaling is needed: the first and last samples survive the merge, so the values
        // still run from 0 to 1.
        fresh->s[k] = fit[i];
        for (int c = 0; c < 3; ++c)
            fresh->xyz[3 * k + c] = s.xyz[3 * i + c];
    }
    // The link has to be copied before the old node is freed.
    fresh->next = node->next;
    *slot = fresh;
    std::free(node->uv);
    std::free(node);
    return 0;
}

// Samples the interval, cuts the samples at poles into pieces, turns each into a node, splits
// these at seams and then finishes them. An interval after the first starts from the uv its
// predecessor left in carried, so the intervals of a curve must be run in order. *max_dev is only
// ever raised. A return of 0 with *head untouched means that the interval gave no piece.
int Marching::Run(gdx_UVPolyNode **head, double *max_dev, double carried[2])
{
    const double mspt = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
    if (int status = gdx__GetProjPieceFrame(pflags_, surface_, &f_))
        return status;
    if (int status = gdx_GetCurveRange(0, curve_, cr_))
        return status;
    int curve_closed = 0;
    if (int status = gdx_IsCurveClosed(0, curve_, &curve_closed))
        return status;
    const bool at_start = t0_ <= cr_[0], at_end = t1_ >= cr_[1];
    tu_ = 10.0 * f_.near[0];
    tv_ = 10.0 * f_.near[1];

    // The sample count from the interval's length against the tolerance.
    double L = 0.0, prev[3] = {0.0, 0.0, 0.0};
    // Seven points give six chords as an estimate of the length; the last point uses t1_ itself to
    // avoid rounding past the interval.
    for (int k = 0; k <= 6; ++k) {
        double C[2][3];
        if (int status = gdx_EvalCurveDerivs(0, curve_, k == 6 ? t1_ : t0_ + k * (t1_ - t0_) / 6.0, 0, C))
            return status;
        if (k > 0)
            L += mth_Distance(3, prev, C[0]);
        for (int c = 0; c < 3; ++c)
            prev[c] = C[0][c];
    }
    int N = 120;
    // Short intervals and coarse tolerances need fewer samples. With tol_ = 0.1 a length of 5 is
    // above 1 but not above 7.5, so 90 are taken unless the second test already applies.
    if (L <= 10.0 * tol_ || 0.0009 * tol_ > mspt)
        N = 60;
    else if (L <= 75.0 * tol_ || 0.009 * tol_ > mspt)
        N = 90;

    Samples s;
    // The five spare places are for the samples that gdx__ProjNearBoundPoints inserts, at most one
    // for each of its five breaks.
    s.uv.assign(2 * static_cast<std::size_t>(N + 5), 0.0);
    s.t.assign(N + 5, 0.0);
    s.xyz.assign(3 * static_cast<std::size_t>(N + 5), 0.0);

    // The first sample: projected at the curve's start, else the carried uv.
    double D[2][3];
    if (int status = gdx_EvalCurveDerivs(0, curve_, t0_, 1, D))
        return status;
    double point[3] = {D[0][0], D[0][1], D[0][2]}, tangent[3] = {D[1][0], D[1][1], D[1][2]};
    double uv[2], foot[3], max2;
    if (at_start) {
        double u = f_.range[0], v = f_.range[2];
        const int status = gdx__ProjectPointSurfaceDb(pflags_ | GDX_PROJ_SEARCH, model_, surface_, cache_, point,
                                                      u, v, 15, foot, &u, &v);
        if (status != 0 && status != static_cast<int>(GDX_NOCONVERGE))
            return status;
        uv[0] = u, uv[1] = v;
        max2 = mth_DistanceSq(3, point, foot);
    } else {
        // Starting from the carried uv joins this interval to the previous one without a gap. The
        // deviation so far is carried on as well, since no new distance is measured here.
        uv[0] = carried[0], uv[1] = carried[1];
        if (int status = gdx_EvalSurfPoint(0, surface_, uv[0], uv[1], foot))
            return status;
        max2 = *max_dev * *max_dev;
    }

    // The side of the range the first sample starts on, resolved by the curve's direction.
    int side = 0, start_pole = 0;
    const double *R = f_.range;
    if (f_.has_pole || f_.closed[0] || f_.closed[1]) {
        // The numbers are 4 and 2 for the low and high u bound, 1 and 3 for the low and high v
        // bound. Later tests overwrite earlier ones, so at a corner a v side wins over a u side.
        if (near_value(uv[0], R[0], f_.near[0]) && (f_.poles.side[GDX_POLE_U_MIN] || f_.closed[0]))
            side = 4;
        if (near_value(uv[0], R[1], f_.near[0]) && (f_.poles.side[GDX_POLE_U_MAX] || f_.closed[0]))
            side = 2;
        if (near_value(uv[1], R[2], f_.near[1]) && (f_.poles.side[GDX_POLE_V_MIN] || f_.closed[1]))
            side = 1;
        if (near_value(uv[1], R[3], f_.near[1]) && (f_.poles.side[GDX_POLE_V_MAX] || f_.closed[1]))
            side = 3;
    }
    if (side != 0) {
        // Only a freshly projected uv is put exactly onto the bound; a carried one is already the
        // end of the previous interval.
        if (at_start) {
            if (side == 4)
                uv[0] = R[0];
            else if (side == 2)
                uv[0] = R[1];
            else if (side == 1)
                uv[1] = R[2];
            else
                uv[1] = R[3];
        }
        if (int status = gdx__ResolveParmAtSeamPole(pflags_, surface_, &uv[0], &uv[1], tangent, uv[0], uv[1],
                                                    &f_.poles))
            return status;
        // The uv has moved since the projection, so the surface point must be evaluated again to
        // match it.
        if (at_start)
            if (int status = gdx_EvalSurfPoint(0, surface_, uv[0], uv[1], foot))
                return status;
        if (f_.poles.side[GDX_POLE_V_MIN] == 1 && near_value(uv[1], R[2], f_.near[1]))
            start_pole = 1;
        if (f_.poles.side[GDX_POLE_U_MAX] == 1 && near_value(uv[0], R[1], f_.near[0]))
            start_pole = 2;
        if (f_.poles.side[GDX_POLE_V_MAX] == 1 && near_value(uv[1], R[3], f_.near[1]))
            start_pole = 3;
        if (f_.poles.side[GDX_POLE_U_MIN] == 1 && near_value(uv[0], R[0], f_.near[0]))
            start_pole = 4;
    }
    s.uv[0] = uv[0], s.uv[1] = uv[1];
    s.t[0] = t0_;
    for (int c = 0; c < 3; ++c)
        s.xyz[c] = foot[c];

    int count = N;
    double chord_sum = 0.0;
    // Fills the arrays from the first sample on; count, max2 and chord_sum come back updated and
    // are used below.
    if (int status = gdx__SampleCurveOnSurf(
            pflags_, model_, surface_, curve_, t0_, t1_, &count, reinterpret_cast<double(*)[2]>(s.uv.data()),
            s.t.data(), reinterpret_cast<double(*)[3]>(s.xyz.data()), point, foot, side, tangent, &max2,
            &chord_sum, cache_, &f_.poles))
        return status;
    auto raise_max = [&] {
        // Compares squares, so the root is taken only when the maximum really rises.
        if (max2 > *max_dev * *max_dev)
            *max_dev = std::sqrt(max2);
    };

    gdx__UVPolyList list;
    // A tiny interval gives nothing, or at a pole the passage between the parameters the
    // curve arrives and leaves by.
    if (chord_sum <= mspt) {
        // The next interval relies on a carried uv, so the first must leave one even when it gives
        // no node. A later tiny interval passes on the one it received.
        if (at_start)
            carried[0] = s.uv[0], carried[1] = s.uv[1];
        raise_max();
        // An open curve has no arrival at its start and no departure at its end, so a passage
        // there needs either a closed curve or an inner interval.
        if (start_pole != 0 && (curve_closed || (!at_start && !at_end))) {
            double a[2] = {s.uv[0], s.uv[1]};
            double b[2] = {s.uv[2 * (count - 1)], s.uv[2 * (count - 1) + 1]};
            double tin[3], tout[3];
            // At the start of a closed curve the arrival is found at its other end, cr_[1];
            // likewise the departure at its end is taken from cr_[0].
            if (int status = Tangent(GDX_LEFT_U, at_start ? cr_[1] : t0_, tin))
                return status;
            if (int status = Tangent(0, at_end ? cr_[0] : t1_, tout))
                return status;
            if (int status = gdx__ResolveParmAtSeamPole(pflags_ | 0x10, surface_, &a[0], &a[1], tin, a[0], a[1],
                                                        &f_.poles))
                return status;
            if (int status =
                    gdx__ResolveParmAtSeamPole(pflags_, surface_, &b[0], &b[1], tout, b[0], b[1], &f_.poles))
                return status;
            gdx_UVPolyNode *node = uv_node(a, b);
            if (node == nullptr)
                return no_memory();
            *head = node;
        }
        return 0;
    }

    // Pieces: cut where the curve touches a pole.
    std::vector<int> ends;
    if (f_.has_pole) {
        // A passage through a pole counts when the pole lies on the curve within the
        // projection's tolerance (or the point tolerance, when that is coarser).
        const double pass_tol = std::fmax(tol_, mspt);
        int n = count, bc = 0, breaks[5] = {0, 0, 0, 0, 0}, eop = 0, pc = 0;
        double pole_parms[5];
        // The break array has the five places the call may fill. Telling it that the start is on a
        // pole keeps the first samples from counting as a new arrival.
        if (int status = gdx__ProjNearBoundPoints(
                pflags_, surface_, curve_, t0_, t1_, &n, reinterpret_cast<double(*)[2]>(s.uv.data()), s.t.data(),
                reinterpret_cast<double(*)[3]>(s.xyz.data()), &f_.poles, start_pole != 0, pass_tol * pass_tol,
                f_.seam_tol, &bc, breaks, &eop, &pc, pole_parms))
            return status;
        ends.assign(breaks, breaks + bc);
    } else {
        ends.push_back(count - 1);
    }
    int a = 0;
    for (int b : ends) {
        // Breaks 4 and 59 give the pieces 0 to 4 and 5 to 59, where 5 is the departure from the
        // pole. A piece of one sample, as from a break at 0, has no extent and is dropped.
        if (b - a >= 1) {
            gdx_UVPolyNode *node = nullptr;
            if (int status = MakePieceNode(s, a, b, &node))
                return status;
            list.Append(node);
        }
        a = b + 1;
    }
    if (list.head == nullptr) {
        raise_max();
        return 0;
    }
    // Has to come before the seam split, which works on the final ends. A part of a closed curve
    // is left open, as its ends need not meet.
    if (curve_closed && at_start && at_end)
        close_whole_curve(f_, list.head, list.tail);

    if (f_.closed[0] || f_.closed[1]) {
        // The split can replace the first and the last node, hence the addresses of both list
        // ends.
        const int status = gdx__SplitProjAtSeam(0, model_, surface_, curve_, t0_, t1_, &list.head, &list.tail, tu_,
                                                tv_, f_.seam_tol, &f_.poles, tol_);
        if (status)
            return status;
    }
    raise_max();

    // Walks over the links and not the nodes, because FinishNode may free a node and put another
    // in its place.
    for (gdx_UVPolyNode **slot = &list.head; *slot != nullptr; slot = &(*slot)->next)
        if (int status = FinishNode(slot))
            return status;
    // The old tail may have been freed by FinishNode, so it is found anew.
    list.tail = list.head;
    while (list.tail->next != nullptr)
        list.tail = list.tail->next;
    if (!at_end) {
        // Taken from the finished last node, so the next interval starts from exactly the uv
        // stored here.
        const double *last = list.tail->uv + 2 * (list.tail->count - 1);
        carried[0] = last[0], carried[1] = last[1];
    }

    // An inner interval of a closed curve that starts at a pole: the passage from the
    // parameter the curve arrives by to the one it leaves by goes in front.
    if (start_pole != 0 && curve_closed && !(at_start && at_end)) {
        double r[2] = {list.head->uv[0], list.head->uv[1]};
        double tin[3];
        if (int status = Tangent(GDX_LEFT_U, at_start ? cr_[1] : t0_, tin))
            return status;
        if (int status = gdx__ResolveParmAtSeamPole(pflags_ | 0x10, surface_, &r[0], &r[1], tin, r[0], r[1],
                                                    &f_.poles))
            return status;
        // Arrival and departure that agree within the bound tolerances need no node between them.
        if (std::fabs(r[0] - list.head->uv[0]) > f_.near[0] || std::fabs(r[1] - list.head->uv[1]) > f_.near[1]) {
            gdx_UVPolyNode *node = uv_node(r, list.head->uv);
            if (node == nullptr)
                return no_memory();
            // Added after the finishing loop, since this node has uv only and nothing to fit.
            list.Prepend(node);
        }
    }
    *head = list.Release();
    return 0;
}

} // namespace

// Projects the interval t0 to t1 and hands the caller a list of nodes to own. carried_uv and
// max_dev link successive intervals: pass the same variables on from one call to the next. On
// failure *head is null and the cache has been freed and cleared.
int gdx__ProjectCurveMarching(int flags, int model, db_ptr curve, db_ptr surface, double t0, double t1, double tol,
                              gdx_UVPolyNode **head, double *max_dev, gdx_rect_mesh **cache, double carried_uv[2])
{
    *head = nullptr;
    CacheOnError guard{cache};
    int status = 0;
    // The vectors used by Run throw when memory runs out; this turns the exception into a status
    // like that of a failed node allocation.
    try {
        Marching m(flags, model, curve, surface, t0, t1, tol, cache);
        status = m.Run(head, max_dev, carried_uv);
    } catch (const std::bad_alloc &) {
        status = no_memory();
    }
    if (status != 0) {
        gdx__FreeUVPolyList(*head);
        *head = nullptr;
    } else {
        // From here the guard leaves the cache alone, so that later calls can use it again.
        guard.done = true;
    }
    return status;
}
