// gdx__ProjectNurbSpanToNurbSurf - one span of a NURB curve marched onto a NURB surface, cut at poles and seams into sample nodes.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bsp.h"
#include "gdx_eval_private.h"
#include "gdx_private.h"
#include "gpj_private.h"

namespace {

constexpr double kCosLimit = 4e-6;
constexpr int kNewtonLimit = 8;
// Largest number of pieces a span may be cut into. TryPolePass and PolePoints test the same limit
// as a literal "> 4", so the three places have to change together.
constexpr int kMaxBreaks = 5;
// Room behind the marched samples for the copies made at poles. A copy goes along with a break,
// and there are at most kMaxBreaks of those, so five spare slots are enough.
constexpr int kSpare = 5;

// Side indices of gdx_PoleRecord.
constexpr int VMIN = GDX_POLE_V_MIN, UMAX = GDX_POLE_U_MAX, VMAX = GDX_POLE_V_MAX, UMIN = GDX_POLE_U_MIN;

// State shared by the three stages. Arrays of two are indexed by direction, 0 for u and 1 for v. H
// is the distance at which a parameter counts as lying on a bound, and J, 0.4 of the range, is the
// step from which two neighbouring samples count as having jumped, over a seam or past a pole.
struct Span {
    int model = 0;
    const gdx_nurb_curve *c = nullptr;
    const gdx_nurb_surf *s = nullptr;
    double t0 = 0, t1 = 0, tol = 0;
    double lo[2] = {0, 0}, hi[2] = {0, 0}, range[2] = {0, 0};
    double H[2] = {0, 0}, J[2] = {0, 0};
    double ptol = 0, ntol = 0, zero = 0, parm_base = 0;
    int pole[4] = {0, 0, 0, 0};
    bool any_pole = false, closed[2] = {false, false};
    int nu = 0, nv = 0, density = 0;
    gdx_PoleRecord *poles = nullptr;
    gdx_PointNet *grid = nullptr;
    // Working set.
    int count = 0, cap = 0;
    // Parallel arrays: sample i has one entry in t, two in uv and three in xyz. March sizes them
    // to cap once and later code moves entries without resizing, so pointers from UV() and XYZ()
    // stay valid, though InsertCopy changes which sample they show.
    std::vector<double> t, uv, xyz;
    // Largest squared distance seen between a curve point and its surface point. Its root becomes
    // max_dev, and TryPolePass also uses it as the limit for how far the curve may pass from a
    // pole.
    double maxd2 = 0;
    // Pole side on which the span starts: 0 for none, 1 v-min, 2 u-max, 3 v-max, 4 u-min.
    int start_pole = 0;
    double dt = 0;
    // Stage 2 results read by stage 3.
    std::vector<int> breaks;
    // Curve parameters of the poles met inside the span. IsPoleParm compares them with ==, so the
    // value stored here has to be the very one written to the sample's t.
    std::vector<double> pole_parms;
    // Set when the last sample was fixed as an arrival on a pole. Its break is then already
    // recorded, so PolePoints must not add the closing one again.
    bool end_fixed = false;

    double *UV(int i) { return &uv[2 * i]; }
    double *XYZ(int i) { return &xyz[3 * i]; }
    // Pole side of a direction: index into pole[] of the low and the high bound across d.
    bool PoleLo(int d) const { return d == 0 ? pole[UMIN] != 0 : pole[VMIN] != 0; }
    bool PoleHi(int d) const { return d == 0 ? pole[UMAX] != 0 : pole[VMAX] != 0; }
    // Poles on the sides that run along direction d (bounding the other parameter).
    bool PolesAlong(int d) const { return d == 0 ? (pole[VMIN] || pole[VMAX]) : (pole[UMAX] || pole[UMIN]); }
};

int Eval(const Span &sp, double t, int flags, double P[3], double T[3])
{
    double D[2][3] = {{0, 0, 0}, {0, 0, 0}};
    // A parameter outside the curve's bounds is evaluated at the nearer end instead of being
    // passed on.
    const double tt = std::clamp(t, sp.c->bounds[0], sp.c->bounds[1]);
    if (int status = gdx__EvalNurbCurve(flags, sp.c, tt, 1, D))
        return status;
    if (P != nullptr)
        std::memcpy(P, D[0], sizeof(D[0]));
    if (T != nullptr)
        std::memcpy(T, D[1], sizeof(D[1]));
    return 0;
}

int Tangent(const Span &sp, double t, bool left, double T[3])
{
    // At a kink the left and right derivatives differ. An arrival needs the direction from before
    // t, a departure the one after it.
    return Eval(sp, t, left ? GDX_LEFT_U : 0, nullptr, T);
}

// gdx__ParmAtPoleFromDir on uv with the tangent at t (left-hand for an arrival).
int FixAtPole(Span &sp, int flags, double t, bool left, double uv[2], const double ref[2])
{
    double T[3];
    if (int status = Tangent(sp, t, left, T))
        return status;
    // Both coordinates go in by address, so uv is corrected in place, while ref is read only. The
    // calls in this file pair flag 0x10 with left = true for an arrival and flag 0 with left =
    // false for a departure.
    return gdx__ParmAtPoleFromDir(flags, 0, sp.s, &uv[0], &uv[1], T, ref[0], ref[1], sp.poles);
}

// Projection of P from (u, v) or, with u below the range, from the grid (mode as given).
int Project(Span &sp, const double P[3], double u, double v, int mode, const gdx_SurfRange &box, double out_uv[2],
            double out_pt[3], int *status)
{
    *status = GDX_NEWTON_LIMIT;
    out_uv[0] = u, out_uv[1] = v;
    // The counts are passed as copies, so a search may change them without touching the span's own
    // values.
    int ku = sp.nu, kv = sp.nv;
    gdx_PointNet temp = nullptr;
    // Mode -1 searches a small box and gets a grid of its own. Using the shared one would replace
    // the samples of the whole surface that later mode 1 calls rely on.
    gdx_PointNet *grid = mode == -1 ? &temp : sp.grid;
    const int rc = gdx__ProjectPointNurbSurf(0, sp.s, P, u, v, mode, &ku, &kv, grid, &box, kNewtonLimit, sp.ntol,
                                             kCosLimit, &out_uv[0], &out_uv[1], out_pt, status);
    // Mode 0 is the call that fills the shared grid, so its final counts are kept: later calls
    // have to pass the counts that belong to that grid.
    if (mode == 0 && rc == 0) {
        sp.nu = ku;
        sp.nv = kv;
    }
    return rc;
}

// The box of 0.1 of the range on each side of uv, clipped to the rectangle.
void LocalBox(const Span &sp, const double uv[2], gdx_SurfRange box)
{
    // With a range of 0 to 10 and uv at 9.5, the box runs from 8.5 to 10. It is cut off at the
    // bound and does not wrap over a seam.
    for (int d = 0; d < 2; ++d) {
        box[2 * d] = std::max(sp.lo[d], uv[d] - 0.1 * sp.range[d]);
        box[2 * d + 1] = std::min(sp.hi[d], uv[d] + 0.1 * sp.range[d]);
    }
}

void WholeBox(const Span &sp, gdx_SurfRange box)
{
    box[0] = sp.lo[0], box[1] = sp.hi[0], box[2] = sp.lo[1], box[3] = sp.hi[1];
}

// ---- stage 2: pole points and pieces ----

int AddBreak(Span &sp, int index)
{
    if (static_cast<int>(sp.breaks.size()) >= kMaxBreaks)
        return GDX_NOCONVERGE;
    // A break is the index of the last sample of a piece; the next piece starts at the index after
    // it.
    sp.breaks.push_back(index);
    return 0;
}

// Inserts a copy of sample i behind it.
void InsertCopy(Span &sp, int i)
{
    // Runs from the back so that no sample is overwritten before it has moved. The caller must
    // have checked that count is below cap. Breaks recorded earlier have smaller indices than i,
    // so they stay correct.
    for (int k = sp.count; k > i + 1; --k) {
        sp.t[k] = sp.t[k - 1];
        std::memcpy(sp.UV(k), sp.UV(k - 1), 2 * sizeof(double));
        std::memcpy(sp.XYZ(k), sp.XYZ(k - 1), 3 * sizeof(double));
    }
    sp.t[i + 1] = sp.t[i];
    std::memcpy(sp.UV(i + 1), sp.UV(i), 2 * sizeof(double));
    std::memcpy(sp.XYZ(i + 1), sp.XYZ(i), 3 * sizeof(double));
    ++sp.count;
}

// A pole candidate at sample i for a jump across direction d (0: the u step, pole sides
// v-min / v-max). 1 when accepted (samples fixed), 0 when not, or a failure code < 0
// mapped by the caller.
int TryPolePass(Span &sp, int i, int d, int *status)
{
    *status = 0;
    const int o = 1 - d; // the coordinate that the pole fixes
    double *a = sp.UV(i - 1), *b = sp.UV(i);
    // A curve that passes close to a pole swings across the parameter that runs around it. On a
    // range of 360, J is 144, so a step from 10 to 190 is a candidate and a step from 10 to 100 is
    // not.
    if (std::fabs(b[d] - a[d]) < sp.J[d])
        return 0;
    const bool lo_pole = d == 0 ? sp.pole[VMIN] != 0 : sp.pole[UMIN] != 0;
    const bool hi_pole = d == 0 ? sp.pole[VMAX] != 0 : sp.pole[UMAX] != 0;
    double value = 0;
    bool have = false;
    // The sample must also lie within half of J, or 0.2 of the range, of the pole side. The two
    // zones cannot overlap, so at most one of the two tests sets value.
    if (lo_pole && b[o] < sp.lo[o] + 0.5 * sp.J[o])
        value = sp.lo[o], have = true;
    if (hi_pole && b[o] > sp.hi[o] - 0.5 * sp.J[o])
        value = sp.hi[o], have = true;
    if (!have)
        return 0;
    double cuv[2];
    cuv[d] = b[d];
    cuv[o] = value;
    double cand[3];
    if ((*status = gdx__NurbSurfPoint(0, sp.s, cuv[0], cuv[1], cand)) != 0)
        return 0;
    // The foot search starts in the middle of the last step. The pole is accepted when the foot
    // falls inside that step and the curve comes as near to the pole as the worst deviation found
    // so far.
    double tf = sp.t[i] - 0.5 * sp.dt, foot[3] = {0, 0, 0};
    gdx__ProjectPointNurbCurve(0, sp.c, cand, tf, kNewtonLimit, sp.ntol, kCosLimit, &tf, foot);
    if (tf < sp.t[i] - sp.dt || tf > sp.t[i] || mth_DistanceSq(3, foot, cand) > sp.maxd2)
        return 0;
    if (static_cast<int>(sp.breaks.size()) > 4) {
        *status = GDX_NOCONVERGE;
        return 0;
    }
    // No sample follows that could start another piece, so this one is itself moved onto the pole
    // and closes the last piece. Its parameter stays as it was.
    if (i == sp.count - 1) {
        std::memcpy(sp.XYZ(i), cand, sizeof(cand));
        b[o] = value;
        if ((*status = FixAtPole(sp, 0x10, sp.t1, true, b, a)) != 0)
            return 0;
        sp.end_fixed = true;
        sp.breaks.push_back(i);
        return 1;
    }
    // The two samples around the pole both become the pole point at the same t: i - 1 is the
    // arrival and i the departure. That is why no copy has to be inserted here.
    for (int k : {i - 1, i}) {
        sp.t[k] = tf;
        std::memcpy(sp.XYZ(k), cand, sizeof(cand));
        sp.UV(k)[o] = value;
    }
    sp.pole_parms.push_back(tf);
    // Sample i - 1 now lies on the pole, so the arrival takes its reference from the sample before
    // it, if there is one. The departure likewise looks ahead to i + 1, which exists because i is
    // not the last sample.
    const double *ref_a = i >= 2 ? sp.UV(i - 2) : sp.UV(i - 1);
    double ra[2] = {ref_a[0], ref_a[1]};
    if ((*status = FixAtPole(sp, 0x10, tf, true, a, ra)) != 0)
        return 0;
    double rb[2] = {sp.UV(i + 1)[0], sp.UV(i + 1)[1]};
    if ((*status = FixAtPole(sp, 0, tf, false, b, rb)) != 0)
        return 0;
    sp.breaks.push_back(i - 1);
    return 1;
}

// Finds where the samples touch or pass a pole and records the breaks between pieces. At a pole
// the parameter around it is undetermined, so the arriving and the departing piece each need their
// own uv, taken from the curve's direction on that side.
int PolePoints(Span &sp)
{
    const int last = sp.count - 1;
    // The last sample onto a pole side it reaches, when the one before does not.
    if (sp.count >= 2) {
        const int order[4][3] = {{UMIN, 0, 0}, {UMAX, 0, 1}, {VMIN, 1, 0}, {VMAX, 1, 1}};
        for (const auto &o : order) {
            if (!sp.pole[o[0]])
                continue;
            const int d = o[1];
            const double bound = o[2] ? sp.hi[d] : sp.lo[d];
            // The loop below recognises a pole by exact equality with the bound, so an end within
            // H must be snapped first. If the sample before is just as near, the curve may run
            // along the side, and nothing is moved.
            if (std::fabs(sp.UV(last)[d] - bound) <= sp.H[d] && std::fabs(sp.UV(last - 1)[d] - bound) > sp.H[d]) {
                sp.UV(last)[d] = bound;
                break;
            }
        }
    }
    // A start on a pole counts as a pole already handled, so a sample 1 that is still on it does
    // not open another piece.
    int prev_pole = sp.start_pole != 0 ? 1 : 0;
    for (int i = 1; i < sp.count; ++i) {
        double *p = sp.UV(i);
        int side = 0;
        if (p[0] == sp.lo[0] && sp.pole[UMIN])
            side = 4;
        if (p[0] == sp.hi[0] && sp.pole[UMAX])
            side = 2;
        if (p[1] == sp.lo[1] && sp.pole[VMIN])
            side = 1;
        if (p[1] == sp.hi[1] && sp.pole[VMAX])
            side = 3;
        // A sample off the poles may still have stepped over one since its predecessor. The u jump
        // is tried first, and the v jump when that is not accepted.
        if (side == 0) {
            int status = 0;
            int accepted = TryPolePass(sp, i, 0, &status);
            if (status != 0)
                return status;
            if (!accepted) {
                accepted = TryPolePass(sp, i, 1, &status);
                if (status != 0)
                    return status;
            }
            prev_pole = accepted ? 1 : 0;
            continue;
        }
        // Neighbouring samples on a pole belong to the same visit; only the first of them makes a
        // break.
        if (prev_pole != 0)
            continue;
        prev_pole = 1;
        if (static_cast<int>(sp.breaks.size()) > 4)
            return GDX_NOCONVERGE;
        double ref[2] = {sp.UV(i - 1)[0], sp.UV(i - 1)[1]};
        if (int status = FixAtPole(sp, 0x10, sp.t[i], true, p, ref))
            return status;
        if (i == sp.count - 1) {
            // The last sample, fixed as the arrival on the pole, ends the last piece.
            sp.end_fixed = true;
            sp.breaks.push_back(i);
            continue;
        }
        if (sp.count >= sp.cap)
            return GDX_NOCONVERGE;
        // Sample i stays as the arrival and its copy at i + 1 becomes the departure. They share t
        // and the model point and differ in the parameter along the pole.
        InsertCopy(sp, i);
        sp.pole_parms.push_back(sp.t[i]);
        double *copy = sp.UV(i + 1);
        double ref2[2] = {copy[0], copy[1]};
        if (i + 2 < sp.count)
            ref2[0] = sp.UV(i + 2)[0], ref2[1] = sp.UV(i + 2)[1];
        if (int status = FixAtPole(sp, 0, sp.t[i], false, copy, ref2))
            return status;
        sp.breaks.push_back(i);
        ++i; // the copy starts the next piece
    }
    if (!sp.end_fixed)
        return AddBreak(sp, sp.count - 1);
    return 0;
}

gdx_UVPolyNode *NewNode(int n, bool with_data)
{
    return gdx__NewUVPolyNode(n, with_data ? 1 : 0);
}

// The closing of a full closed curve traced in this one span.
void CloseTrace(Span &sp, gdx_UVPolyNode *node)
{
    const int n = node->count;
    double *first = node->uv, *last = node->uv + 2 * (n - 1);
    // The trace ends on exactly the model point it began with, whatever the last projection gave.
    if (node->xyz != nullptr)
        std::memcpy(node->xyz + 3 * (n - 1), node->xyz, 3 * sizeof(double));
    if (n == 2) {
        // Applies when the line is constant in o and varies in d, a closed direction. From a
        // bound, the far end goes to the opposite bound, which makes one full turn.
        for (int d : {1, 0}) {
            const int o = 1 - d;
            if (last[d] == first[d] || last[o] != first[o] || !sp.closed[d])
                continue;
            if (first[d] == sp.lo[d])
                last[d] = sp.hi[d];
            else if (first[d] == sp.hi[d])
                last[d] = sp.lo[d];
            else {
                const double diff = std::fabs(last[d] - first[d]);
                // Rounds the run to a whole number of periods. With a range of 360 and J = 144, a
                // line from 90 to 449 has diff 359, which matches j = 1, so its end becomes 450.
                // An end outside the bounds is cut later by SplitStraightNodes.
                for (int j = 0; j <= 4; ++j)
                    if (std::fabs(diff - j * sp.range[d]) <= 0.5 * sp.J[d]) {
                        last[d] = last[d] >= first[d] ? first[d] + j * sp.range[d] : first[d] - j * sp.range[d];
                        break;
                    }
            }
            return;
        }
        return;
    }
    for (int d = 0; d < 2; ++d) {
        // Without a seam in this direction, start and end are one parameter value, so the end
        // takes over the start's.
        if (!sp.closed[d]) {
            last[d] = first[d];
            continue;
        }
        // A full turn has to keep its ends on opposite bounds, although they are the same place on
        // the surface. On 0 to 360, a start at 0 and an end at 359 give an end at 360; an end
        // exactly at 0 with a start at 359 moves the start to 360. In the remaining case the two
        // are made equal.
        if (first[d] == sp.lo[d] && std::fabs(last[d] - sp.hi[d]) <= sp.J[d])
            last[d] = sp.hi[d];
        else if (first[d] == sp.hi[d] && std::fabs(last[d] - sp.lo[d]) <= sp.J[d])
            last[d] = sp.lo[d];
        else if (last[d] == sp.lo[d] && std::fabs(first[d] - sp.hi[d]) <= sp.J[d])
            first[d] = sp.hi[d];
        else if (last[d] == sp.hi[d] && std::fabs(first[d] - sp.lo[d]) <= sp.J[d])
            first[d] = sp.lo[d];
        else
            last[d] = first[d];
    }
}

// Turns the run of samples up to each break into one node: two points where the run is a straight
// line in uv, the full samples where it is not. The seam cuts come later, so a straight node may
// reach past the bounds here.
int Pieces(Span &sp, gdx__UVPolyList &list)
{
    const double line_tol = 1000.0 * gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
    // Set up outside the loop, so a limit widened for one piece also holds for the pieces after
    // it, and the one tolerated sample is counted over the whole span.
    double lim[2] = {10.0 * sp.H[0], 10.0 * sp.H[1]};
    bool tolerated = false;
    const bool whole_closed = sp.c->closed && sp.t0 <= sp.c->bounds[0] && sp.t1 >= sp.c->bounds[1];
    int begin = 0;
    const int pieces = static_cast<int>(sp.breaks.size());
    for (int k = 0; k < pieces; ++k) {
        const int end = sp.breaks[k];
        const int n = end - begin + 1;
        // A piece of a single sample has no extent, for example when the first break is at index
        // 0.
        if (n < 2) {
            begin = end + 1;
            continue;
        }
        // Unwrapping.
        std::vector<double> w(sp.uv.begin() + 2 * begin, sp.uv.begin() + 2 * (end + 1));
        int unwraps[2] = {0, 0};
        for (int j = 1; j < n; ++j)
            for (int d = 0; d < 2; ++d) {
                // The shift is applied to the copy w, so sp.uv keeps its values. With a range of
                // 360, samples 350, 5, 15 become 350, 365, 375, each compared with its already
                // shifted predecessor, and one line can be fitted over the seam.
                if (!sp.closed[d])
                    continue;
                const double step = w[2 * j + d] - w[2 * (j - 1) + d];
                if (std::fabs(step) > sp.J[d]) {
                    w[2 * j + d] += step > 0 ? -sp.range[d] : sp.range[d];
                    ++unwraps[d];
                }
            }
        bool straight = false;
        double a[2] = {0, 0}, b[2] = {0, 0};
        if (mth_FitLine2D(0x2, w.data(), n, 2, line_tol, a, b) == 0) {
            for (int d = 0; d < 2; ++d) {
                // Density 1 means the surface is much longer in u, 2 that it is much longer in v.
                // The limit is widened in the short direction, where a parameter error covers
                // little distance. It is also widened after more than two wraps, or when the line
                // runs almost along a bound.
                const int other_density = d == 0 ? 2 : 1;
                if (unwraps[d] > 2 || sp.density == other_density ||
                    (std::fabs(b[d]) <= 10.0 * lim[d] &&
                     (std::fabs(a[d] - sp.lo[d]) <= 10.0 * lim[d] || std::fabs(a[d] - sp.hi[d]) <= 10.0 * lim[d])))
                    lim[d] *= 10.0;
            }
            straight = true;
            for (int j = 1; j < n && straight; ++j) {
                // A sample can lie near the line while the path turns aside. A step larger than H
                // must therefore keep a cosine above 0.26 with the line, an angle of up to about
                // 75 degrees; the absolute value lets it run in either sense.
                const double step[2] = {w[2 * j] - w[2 * j - 2], w[2 * j + 1] - w[2 * j - 1]};
                if ((std::fabs(step[0]) > sp.H[0] || std::fabs(step[1]) > sp.H[1]) &&
                    std::fabs(mth_CosAngle(step, b, 2)) <= 0.26)
                    straight = false;
            }
            for (int j = 0; j < n && straight; ++j) {
                double foot[2], s = 0;
                mth_ProjectPntLine2D(0x2, a, b, &w[2 * j], foot, &s);
                const bool outside = std::fabs(foot[0] - w[2 * j]) > lim[0] || std::fabs(foot[1] - w[2 * j + 1]) > lim[1];
                if (!outside)
                    continue;
                // An outlying last sample is pulled onto the line instead of ending the straight
                // case. In a closed direction it may stay outside the bounds, since the seam cut
                // follows.
                if (j == n - 1) {
                    for (int d = 0; d < 2; ++d)
                        w[2 * j + d] = sp.closed[d] ? foot[d] : std::clamp(foot[d], sp.lo[d], sp.hi[d]);
                    continue;
                }
                // One interior sample may lie off the line, but only in a span that is a single
                // piece and does not end on a pole. A second one, or an outlying first sample,
                // makes the piece a sampled node.
                if (j > 0 && !tolerated && pieces == 1 && !sp.end_fixed)
                    tolerated = true;
                else
                    straight = false;
            }
        }
        gdx_UVPolyNode *node = nullptr;
        if (straight) {
            node = NewNode(2, true);
            if (node == nullptr)
                return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
            // The ends come from the unwrapped copy, so a run over the seam stays one segment,
            // such as 350 to 370.
            std::memcpy(node->uv, &w[0], 2 * sizeof(double));
            std::memcpy(node->uv + 2, &w[2 * (n - 1)], 2 * sizeof(double));
            node->t[0] = sp.t[begin], node->t[1] = sp.t[end];
            std::memcpy(node->xyz, sp.XYZ(begin), 3 * sizeof(double));
            std::memcpy(node->xyz + 3, sp.XYZ(end), 3 * sizeof(double));
            double *p0 = node->uv, *p1 = node->uv + 2;
            for (int d = 0; d < 2; ++d) {
                const int o = 1 - d; // o is made constant when the node runs along d
                // A node that runs along d and hardly changes in o is made an exact iso line. Its
                // constant goes to a bound when the start is within H of it or already beyond it,
                // otherwise to the start's value.
                if (std::fabs(p0[d] - p1[d]) > lim[d] && std::fabs(p0[o] - p1[o]) <= lim[o]) {
                    if (p0[o] - sp.lo[o] <= sp.H[o])
                        p0[o] = p1[o] = sp.lo[o];
                    else if (sp.hi[o] - p0[o] <= sp.H[o])
                        p0[o] = p1[o] = sp.hi[o];
                    else
                        p1[o] = p0[o];
                    break;
                }
            }
        } else {
            node = NewNode(n, true);
            if (node == nullptr)
                return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
            // The samples are taken from before the unwrapping. Their jumps at the seam are still
            // there, and SplitSampledNodes finds the crossings by them.
            std::memcpy(node->uv, sp.UV(begin), 2 * n * sizeof(double));
            std::memcpy(node->t, &sp.t[begin], n * sizeof(double));
            std::memcpy(node->xyz, sp.XYZ(begin), 3 * n * sizeof(double));
        }
        // With several pieces, the start and the end of the curve lie in different nodes, so one
        // node cannot be closed on itself.
        if (whole_closed && pieces == 1)
            CloseTrace(sp, node);
        list.Append(node);
        begin = end + 1;
    }
    return 0;
}

// ---- stage 3: seams, density and chord parameters ----

// The curve parameter of a model point, from a start parameter.
double CurveParmOf(const Span &sp, const double X[3], double t_start)
{
    double t = t_start, foot[3] = {0, 0, 0};
    gdx__ProjectPointNurbCurve(0, sp.c, X, t_start, kNewtonLimit, sp.ntol, kCosLimit, &t, foot);
    // X lies on the surface and its foot may fall outside the span. The clamp keeps the parameters
    // of the nodes inside [t0, t1].
    return std::clamp(t, sp.t0, sp.t1);
}

// Cuts two-point nodes at the closed bounds. The shared splitter finds the cuts, and the callback
// supplies what it cannot know: the curve parameter and the model point at the cut.
int SplitStraightNodes(Span &sp, gdx__UVPolyList &list)
{
    gdx__SeamFrame f{};
    for (int d = 0; d < 2; ++d) {
        f.lo[d] = sp.lo[d], f.hi[d] = sp.hi[d], f.period[d] = sp.range[d];
        f.jump[d] = 10.0 * sp.H[d];
        f.closed[d] = sp.closed[d] ? 1 : 0;
    }
    const gdx__StraightCutFn cut = [&sp](const double c[2], double s, gdx_UVPolyNode *cur,
                                         gdx_UVPolyNode *added) -> int {
        double X[3];
        if (int status = gdx__NurbSurfPoint(0, sp.s, c[0], c[1], X))
            return status;
        // The guess is linear in s: a cut at s = 0.25 on a node with t from 2 to 6 starts the
        // search at 3.
        const double tc = CurveParmOf(sp, X, cur->t[0] + s * (cur->t[1] - cur->t[0]));
        // The new node must take over the old end before cur's end is overwritten with the cut.
        // After that, both hold the same t and X where they meet.
        added->t[1] = cur->t[1];
        std::memcpy(added->xyz + 3, cur->xyz + 3, 3 * sizeof(double));
        cur->t[1] = added->t[0] = tc;
        std::memcpy(cur->xyz + 3, X, sizeof(X));
        std::memcpy(added->xyz, X, sizeof(X));
        return 0;
    };
    int events = 0;
    for (gdx_UVPolyNode *node = list.head; node != nullptr; node = node->next) {
        if (node->count != 2 || node->t == nullptr)
            continue;
        gdx_UVPolyNode *last = node;
        if (int status = gdx__SplitStraightRun(f, node, &list.tail, &events, &last, cut))
            return status;
        // Goes on behind the parts just made, which need no second pass.
        node = last;
    }
    return 0;
}

// A new node of the samples [from, n) of node, with room for one more sample in front
// when lead is set.
gdx_UVPolyNode *TailNode(const gdx_UVPolyNode *node, int from, bool lead)
{
    const int n = node->count - from + (lead ? 1 : 0);
    gdx_UVPolyNode *out = gdx__NewUVPolyNode(n, 1);
    if (out == nullptr)
        return nullptr;
    // With lead set, the samples move up by one and slot 0 is left for the caller to fill. The s
    // array is not set here, because Densify computes it at the end.
    const int off = lead ? 1 : 0;
    const int k = node->count - from;
    std::memcpy(out->uv + 2 * off, node->uv + 2 * from, 2 * k * sizeof(double));
    std::memcpy(out->t + off, node->t + from, k * sizeof(double));
    std::memcpy(out->xyz + 3 * off, node->xyz + 3 * from, 3 * k * sizeof(double));
    return out;
}

// Shortens node to its first n samples (the block keeps its size; the arrays move down).
void Truncate(gdx_UVPolyNode *node, int n)
{
    const int old = node->count;
    double *uv = node->uv;
    // The four arrays share one block that begins at uv, so freeing uv frees them all. Going from
    // 5 samples to 3 moves t from offset 10 to 6, s from 15 to 9 and xyz from 20 to 12. They must
    // move in this order, as each target may cover the old place of an array moved before it.
    double *t = uv + 2 * n, *s = t + n, *xyz = s + n;
    std::memmove(t, node->t, n * sizeof(double));
    std::memmove(s, node->s, n * sizeof(double));
    std::memmove(xyz, node->xyz, 3 * n * sizeof(double));
    (void)old;
    node->count = n;
    node->t = t, node->s = s, node->xyz = xyz;
}

// The crossing of the segment (i - 1, i) of node over the seam of direction d: its t and
// the other coordinate on the iso curve of the low bound, or by interpolation.
int SeamCrossing(Span &sp, const gdx_UVPolyNode *node, int i, int d, double *tc, double *oc)
{
    const int o = 1 - d;
    const double *a = node->uv + 2 * (i - 1), *b = node->uv + 2 * i;
    const double ta = node->t[i - 1], tb = node->t[i];
    gdx_nurb_curve *iso = nullptr;
    // Both bounds of a closed direction are the same curve on the surface, so the iso curve at the
    // low bound serves for crossings in either sense. Its parameter is the other surface
    // coordinate.
    int status = gdx_NurbSurfIsoCurve(d == 0 ? GDX_ISO_FIXED_U : 0, sp.s, sp.model, sp.lo[d], &iso);
    if (status != 0)
        return status;
    bool found = false;
    // If the other coordinate jumps as well, a blend of a and b would land in the middle of the
    // surface, so the low bound stands in for b.
    const double other_b = sp.closed[o] && std::fabs(b[o] - a[o]) >= sp.J[o] ? sp.lo[o] : b[o];
    const double ranges[4] = {sp.t0, sp.t1, iso->bounds[0], iso->bounds[1]};
    // Starts from the middle of the segment, then from its two ends. A solution counts only if its
    // t lies between the two samples; otherwise the search has found another crossing.
    for (double f : {0.5, 0.0, 1.0}) {
        double t = 0, s = 0, pa[3], pb[3];
        const gdx_NewtonStatus st =
            gdx__NurbCurvesClosestPnts(0, sp.c, iso, (1 - f) * ta + f * tb, (1 - f) * a[o] + f * other_b, ranges,
                                       10, 5e-5, sp.ptol, &t, &s, pa, pb);
        if (st > 0 && t >= ta && t <= tb) {
            *tc = t, *oc = s;
            found = true;
            break;
        }
    }
    mda_FreeMem(0, iso);
    if (found)
        return 0;
    // Linear interpolation with the later sample moved by one period.
    double bb[2] = {b[0], b[1]};
    // On 0 to 360 with a = 350 and b = 10, bb becomes 370, the seam is at 360 and f = (360 - 350)
    // / (370 - 350) = 0.5. The other coordinate is then taken halfway between the samples.
    bb[d] += b[d] < a[d] ? sp.range[d] : -sp.range[d];
    if (sp.closed[o] && std::fabs(b[o] - a[o]) >= sp.J[o])
        bb[o] += b[o] < a[o] ? sp.range[o] : -sp.range[o];
    const double seam = b[d] < a[d] ? sp.hi[d] : sp.lo[d];
    const double f = bb[d] != a[d] ? std::clamp((seam - a[d]) / (bb[d] - a[d]), 0.0, 1.0) : 0.5;
    double v = a[o] + f * (bb[o] - a[o]);
    if (v < sp.lo[o])
        v += sp.closed[o] ? sp.range[o] : 0.0;
    if (v > sp.hi[o])
        v -= sp.closed[o] ? sp.range[o] : 0.0;
    v = std::clamp(v, sp.lo[o], sp.hi[o]);
    double uv[2];
    uv[d] = sp.lo[d], uv[o] = v;
    double X[3];
    if ((status = gdx__NurbSurfPoint(0, sp.s, uv[0], uv[1], X)) != 0)
        return status;
    *tc = std::clamp(CurveParmOf(sp, X, 0.5 * (ta + tb)), ta, tb);
    *oc = v;
    return 0;
}

int SplitSampledNodes(Span &sp, gdx__UVPolyList &list)
{
    int total = 0;
    // The number of samples at the start limits the number of splits, so the walk ends even if new
    // nodes keep producing crossings.
    for (gdx_UVPolyNode *n = list.head; n != nullptr; n = n->next)
        total += n->count;
    int splits = 0;
    const double first_tol = 100.0 * gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
    for (gdx_UVPolyNode *node = list.head; node != nullptr; node = node->next) {
        if (node->count < 3 || node->t == nullptr)
            continue;
        for (int i = 1; i < node->count; ++i) {
            double *p = node->uv + 2 * i;
            const bool on_bound = (sp.closed[0] && (p[0] == sp.lo[0] || p[0] == sp.hi[0])) ||
                                  (sp.closed[1] && (p[1] == sp.lo[1] || p[1] == sp.hi[1]));
            // A sample exactly on the seam is itself the crossing, so nothing is computed. It ends
            // this node, and a copy of it, fixed as a departure, begins the next.
            if (on_bound) {
                double ref[2] = {p[-2], p[-1]};
                if (int status = FixAtPole(sp, 0x10, node->t[i], true, p, ref))
                    return status;
                if (i == node->count - 1)
                    break;
                if (++splits > total)
                    return GDX_NOCONVERGE;
                gdx_UVPolyNode *rest = TailNode(node, i, false);
                if (rest == nullptr)
                    return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
                // The rest has at least two samples, because the last sample was dealt with above,
                // so index 1 can serve as the reference.
                double ref2[2] = {rest->uv[2], rest->uv[3]};
                if (int status = FixAtPole(sp, 0, rest->t[0], false, rest->uv, ref2)) {
                    gdx__FreeUVPolyList(rest);
                    return status;
                }
                Truncate(node, i + 1);
                rest->next = node->next;
                node->next = rest;
                if (list.tail == node)
                    list.tail = rest;
                break; // the walk goes on in the new node
            }
            int d = -1;
            // The u seam is looked at first, so when both coordinates jump between two samples the
            // u crossing is cut first.
            if (sp.closed[0] && std::fabs(p[0] - p[-2]) >= sp.J[0])
                d = 0;
            else if (sp.closed[1] && std::fabs(p[1] - p[-1]) >= sp.J[1])
                d = 1;
            if (d < 0)
                continue;
            double tc = 0, oc = 0;
            if (int status = SeamCrossing(sp, node, i, d, &tc, &oc))
                return status;
            double cross[2];
            cross[d] = sp.lo[d];
            cross[1 - d] = oc;
            double X[3];
            if (int status = Eval(sp, tc, 0, X, nullptr))
                return status;
            double ref[2] = {p[-2], p[-1]};
            double arrive[2] = {cross[0], cross[1]};
            // The crossing goes onto the bound from which the curve arrives.
            arrive[d] = std::fabs(p[-2 + d] - sp.lo[d]) <= std::fabs(p[-2 + d] - sp.hi[d]) ? sp.lo[d] : sp.hi[d];
            if (int status = FixAtPole(sp, 0x10, tc, true, arrive, ref))
                return status;
            // The curve starts on the seam and the crossing is that start. A split would leave a
            // first node with no length.
            if (i == 1 && std::hypot(arrive[0] - node->uv[0], arrive[1] - node->uv[1]) <= first_tol)
                continue;
            if (++splits > total)
                return GDX_NOCONVERGE;
            double depart[2] = {cross[0], cross[1]};
            // The same place seen from the other side: on 0 to 360, with 350 before and 10 after,
            // the first node ends at 360 and the second begins at 0.
            depart[d] = arrive[d] == sp.lo[d] ? sp.hi[d] : sp.lo[d];
            double self[2] = {depart[0], depart[1]};
            if (int status = FixAtPole(sp, 0, tc, false, depart, self))
                return status;
            gdx_UVPolyNode *rest = TailNode(node, i, true);
            if (rest == nullptr)
                return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
            rest->uv[0] = depart[0], rest->uv[1] = depart[1];
            rest->t[0] = tc;
            std::memcpy(rest->xyz, X, sizeof(X));
            // The first node keeps samples 0 .. i - 1 and ends with the crossing.
            gdx_UVPolyNode *head = gdx__NewUVPolyNode(i + 1, 1);
            if (head == nullptr) {
                // rest is not linked into the list yet, so it has to be freed here.
                gdx__FreeUVPolyList(rest);
                return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
            }
            std::memcpy(head->uv, node->uv, 2 * i * sizeof(double));
            std::memcpy(head->t, node->t, i * sizeof(double));
            std::memcpy(head->xyz, node->xyz, 3 * i * sizeof(double));
            head->uv[2 * i] = arrive[0], head->uv[2 * i + 1] = arrive[1];
            head->t[i] = tc;
            std::memcpy(head->xyz + 3 * i, X, sizeof(X));
            // Swap head's blocks into node so that the list links stay.
            std::free(node->uv);
            // The node object stays in place and just takes head's arrays, so its predecessor's
            // next and list.head remain valid. After that only the empty shell of head is freed.
            node->uv = head->uv, node->t = head->t, node->s = head->s, node->xyz = head->xyz;
            node->count = head->count;
            std::free(head);
            rest->next = node->next;
            node->next = rest;
            if (list.tail == node)
                list.tail = rest;
            break;
        }
    }
    return 0;
}

bool IsPoleParm(const Span &sp, double t)
{
    for (double p : sp.pole_parms)
        if (p == t)
            return true;
    return false;
}

// The extra points of segment j of node (k - 1 of them) appended to the arrays.
int FillSegment(Span &sp, const gdx_UVPolyNode *node, int j, int k, bool pole_start, bool pole_end,
                std::vector<double> &uv, std::vector<double> &t, std::vector<double> &xyz)
{
    const double *P = node->uv + 2 * j, *Q = node->uv + 2 * (j + 1);
    const double ta = node->t[j], tb = node->t[j + 1];
    // Next to a pole the parameter around it is poorly determined, and projected points could
    // swing from side to side. The points there are therefore placed on a smooth curve in uv
    // instead of being projected.
    if ((pole_start && j == 0) || (pole_end && j == node->count - 2)) {
        // Along a quadratic Bezier through the intersection of the pole axis and the
        // curve's direction at the other end.
        const bool at_start = pole_start && j == 0;
        const double *pole_pt = at_start ? P : Q;
        const double *other = at_start ? Q : P;
        double T[3];
        // The tangent is taken at the end away from the pole, on the side facing into the segment:
        // left-hand at tb when the segment starts on the pole, right-hand at ta when it ends
        // there.
        if (int status = Tangent(sp, at_start ? tb : ta, at_start, T))
            return status;
        double dir[2] = {0, 0};
        if (int status = gdx__ModelVecToParmDir(0, sp.s, other[0], other[1], T, dir))
            return status;
        const double axis[2] = {std::fabs(Q[0] - P[0]) >= std::fabs(Q[1] - P[1]) ? 1.0 : 0.0,
                                std::fabs(Q[0] - P[0]) >= std::fabs(Q[1] - P[1]) ? 0.0 : 1.0};
        double X[2] = {0, 0}, s0 = 0, s1 = 0;
        const bool meet = mth_Intersect2DLines(2, sp.parm_base, pole_pt, axis, other, dir, &s0, &s1, X) == 0;
        for (int m = 1; m < k; ++m) {
            const double s = static_cast<double>(m) / k;
            double p[2];
            for (int d = 0; d < 2; ++d) {
                // With k = 4, the first point has s = 0.25 and weights 0.5625, 0.375 and 0.0625
                // for P, X and Q. If the two lines do not meet, the points go evenly on the chord.
                // The clamp is needed because X may lie outside the surface.
                p[d] = meet ? (1 - s) * (1 - s) * P[d] + 2 * s * (1 - s) * X[d] + s * s * Q[d] : P[d] + s * (Q[d] - P[d]);
                p[d] = std::clamp(p[d], sp.lo[d], sp.hi[d]);
            }
            double S[3];
            if (int status = gdx__NurbSurfPoint(0, sp.s, p[0], p[1], S))
                return status;
            const double tm = CurveParmOf(sp, S, ta + m * (tb - ta) / k);
            uv.insert(uv.end(), p, p + 2);
            t.push_back(tm);
            xyz.insert(xyz.end(), S, S + 3);
        }
        return 0;
    }
    // This grid covers the box of one segment only. The first pass builds it, the later ones reuse
    // it, and it is freed below on failure as well.
    gdx_PointNet grid = nullptr;
    int ku = sp.pole[VMIN] || sp.pole[VMAX] ? sp.nu : 5;
    int kv = sp.pole[UMAX] || sp.pole[UMIN] ? sp.nv : 5;
    // The search is limited to the rectangle between the two samples, which keeps a foot from
    // landing on a distant part of the surface.
    gdx_SurfRange box = {std::min(P[0], Q[0]), std::max(P[0], Q[0]), std::min(P[1], Q[1]), std::max(P[1], Q[1])};
    int rc = 0;
    for (int m = 1; m < k && rc == 0; ++m) {
        const double tm = ta + m * (tb - ta) / k;
        double C[3];
        if ((rc = Eval(sp, tm, 0, C, nullptr)) != 0)
            break;
        double ouv[2] = {0, 0}, S[3] = {0, 0, 0};
        int status = GDX_NEWTON_LIMIT;
        rc = gdx__ProjectPointNurbSurf(0, sp.s, C, sp.lo[0] - 1.0, sp.lo[1] - 1.0, grid == nullptr ? 0 : 1, &ku, &kv,
                                       &grid, &box, kNewtonLimit, sp.ntol, kCosLimit, &ouv[0], &ouv[1], S, &status);
        if (rc != 0)
            break;
        // Leaves out a point that did not converge or does not lead from P towards Q. The segment
        // may therefore gain fewer than k - 1 points.
        if (status < 0 || (ouv[0] - P[0]) * (Q[0] - P[0]) + (ouv[1] - P[1]) * (Q[1] - P[1]) <= 0.0)
            continue;
        uv.insert(uv.end(), ouv, ouv + 2);
        t.push_back(tm);
        xyz.insert(xyz.end(), S, S + 3);
        sp.maxd2 = std::max(sp.maxd2, mth_DistanceSq(3, C, S));
    }
    if (grid != nullptr)
        gdx__FreePointNet(grid);
    return rc;
}

// Evens out a sampled node by adding points to long segments, then sets the chord parameters s and
// removes near-duplicates. It relies on the seams being cut already, since a jump over a seam
// would look like a very long segment.
int Densify(Span &sp, gdx_UVPolyNode *node)
{
    const int n = node->count;
    if (n == 2) {
        if (node->s != nullptr)
            node->s[0] = 0.0, node->s[1] = 1.0;
        return 0;
    }
    std::vector<double> c(n, 0.0);
    double C = 0;
    for (int j = 1; j < n; ++j) {
        c[j] = std::hypot(node->uv[2 * j] - node->uv[2 * j - 2], node->uv[2 * j + 1] - node->uv[2 * j - 1]);
        C += c[j];
    }
    const double mean = C / (n - 1);
    std::vector<int> k(n, 1);
    bool extra = false;
    for (int j = 1; j < n; ++j) {
        if (c[j] <= 2.0 * mean)
            continue;
        int kk = 2;
        // Doubles the parts until one is at most twice the mean. With a mean of 1 and a chord of
        // 9, kk goes 2, 4, 8 and stops, as 9 is not above 16, so up to 7 points are added. If the
        // samples all coincide, the test above skips every segment.
        while (c[j] > 2.0 * kk * mean && kk < (1 << 20))
            kk *= 2;
        k[j] = kk;
        extra = true;
    }
    if (extra) {
        // An end is a pole end if the span itself starts or ends there, or if its t was recorded
        // at a pole inside the span.
        const bool pole_start = (node->t[0] == sp.t0 && sp.start_pole != 0) || IsPoleParm(sp, node->t[0]);
        const bool pole_end = (node->t[n - 1] == sp.t1 && sp.end_fixed) || IsPoleParm(sp, node->t[n - 1]);
        std::vector<double> uv, t, xyz;
        for (int j = 0; j < n; ++j) {
            uv.insert(uv.end(), node->uv + 2 * j, node->uv + 2 * j + 2);
            t.push_back(node->t[j]);
            xyz.insert(xyz.end(), node->xyz + 3 * j, node->xyz + 3 * j + 3);
            // k is indexed by the end of a segment, so the segment from j to j + 1 uses k[j + 1].
            // Its points go in before sample j + 1 is copied, which keeps the order along the
            // curve.
            if (j + 1 < n && k[j + 1] > 1)
                if (int status = FillSegment(sp, node, j, k[j + 1], pole_start, pole_end, uv, t, xyz))
                    return status;
        }
        const int m = static_cast<int>(t.size());
        gdx_UVPolyNode *fresh = gdx__NewUVPolyNode(m, 1);
        if (fresh == nullptr)
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        std::memcpy(fresh->uv, uv.data(), 2 * m * sizeof(double));
        std::memcpy(fresh->t, t.data(), m * sizeof(double));
        std::memcpy(fresh->xyz, xyz.data(), 3 * m * sizeof(double));
        std::free(node->uv);
        node->uv = fresh->uv, node->t = fresh->t, node->s = fresh->s, node->xyz = fresh->xyz;
        node->count = m;
        std::free(fresh);
        for (int d = 0; d < 2; ++d) {
            if (!sp.closed[d])
                continue;
            const double mid = sp.lo[d] + 0.5 * sp.range[d];
            for (int j = 1; j < m - 1; ++j) {
                const double prev = node->uv[2 * (j - 1) + d];
                // On the seam, a projection may return the opposite bound. On 0 to 360 with 355
                // before it, a value of 2 is a step of 353, above 252, and becomes 360. The first
                // and last samples are left as the seam cut set them.
                if (std::fabs(node->uv[2 * j + d] - prev) > 0.7 * sp.range[d])
                    node->uv[2 * j + d] = prev < mid ? sp.lo[d] : sp.hi[d];
            }
        }
    }
    // Chord parameters.
    const int m = node->count;
    node->s[0] = 0.0;
    double total = 0;
    for (int j = 1; j < m; ++j) {
        total += std::hypot(node->uv[2 * j] - node->uv[2 * j - 2], node->uv[2 * j + 1] - node->uv[2 * j - 1]);
        node->s[j] = total;
    }
    for (int j = 1; j < m; ++j)
        node->s[j] = total > 0.0 ? node->s[j] / total : static_cast<double>(j) / (m - 1);
    // Sets the end to exactly 1, independent of rounding in the sum.
    node->s[m - 1] = 1.0;
    // Near-duplicates.
    int count = m;
    auto move = [node](int to, int from) {
        node->uv[2 * to] = node->uv[2 * from], node->uv[2 * to + 1] = node->uv[2 * from + 1];
        node->t[to] = node->t[from], node->s[to] = node->s[from];
        std::memcpy(node->xyz + 3 * to, node->xyz + 3 * from, 3 * sizeof(double));
    };
    for (int j = 1; j < count;) {
        // After a removal j stays where it is, so the sample that moved up is compared with the
        // same predecessor.
        if (node->s[j] - node->s[j - 1] > sp.zero) {
            ++j;
            continue;
        }
        if (j == count - 1) {
            // At the end the predecessor gives way, not the last sample, so the node keeps its end
            // point and s = 1. Two samples are left in any case.
            if (count > 2) {
                move(j - 1, j);
                --count;
            }
            break;
        }
        for (int q = j; q + 1 < count; ++q)
            move(q, q + 1);
        --count;
    }
    if (count != m)
        Truncate(node, count);
    return 0;
}

int SeamsAndDensity(Span &sp, gdx__UVPolyList &list)
{
    if (sp.closed[0] || sp.closed[1]) {
        if (int status = SplitStraightNodes(sp, list))
            return status;
        if (int status = SplitSampledNodes(sp, list))
            return status;
    }
    for (gdx_UVPolyNode *node = list.head; node != nullptr; node = node->next)
        if (node->t != nullptr)
            if (int status = Densify(sp, node))
                return status;
    // A closed curve whose start lies on a pole, projected span by span.
    if (sp.start_pole != 0 && sp.c->closed && list.head != nullptr &&
        (sp.t0 > sp.c->bounds[0] || sp.t1 < sp.c->bounds[1])) {
        double p[2] = {list.head->uv[0], list.head->uv[1]};
        // In the first span, the arrival at the starting pole happens at the end of the curve, so
        // its direction is taken there. In a later span it is taken at t0.
        const double at = sp.t0 <= sp.c->bounds[0] ? sp.c->bounds[1] : sp.t0;
        double ref[2] = {p[0], p[1]};
        if (int status = FixAtPole(sp, 0x10, at, true, p, ref))
            return status;
        // The curve reaches the pole in one direction and leaves it in another. If the two uv
        // differ by more than H, a link along the pole side goes in front of the list; without it
        // the trace would have a gap in uv. The list was not empty, so its tail stays right.
        if (std::fabs(p[0] - list.head->uv[0]) > sp.H[0] || std::fabs(p[1] - list.head->uv[1]) > sp.H[1]) {
            gdx_UVPolyNode *lead = gdx__NewUVPolyNode(2, 0);
            if (lead == nullptr)
                return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
            lead->uv[0] = p[0], lead->uv[1] = p[1];
            lead->uv[2] = list.head->uv[0], lead->uv[3] = list.head->uv[1];
            lead->next = list.head;
            list.head = lead;
        }
    }
    return 0;
}

// ---- stage 1 ----

bool OnPoleSide(const Span &sp, const double uv[2], double tol_u, double tol_v)
{
    return (sp.pole[VMIN] && std::fabs(uv[1] - sp.lo[1]) <= tol_v) || (sp.pole[UMAX] && std::fabs(uv[0] - sp.hi[0]) <= tol_u) ||
           (sp.pole[VMAX] && std::fabs(uv[1] - sp.hi[1]) <= tol_v) || (sp.pole[UMIN] && std::fabs(uv[0] - sp.lo[0]) <= tol_u);
}

// The pole side (1 v-min, 2 u-max, 3 v-max, 4 u-min) that both points lie on within tol.
int CommonPoleSide(const Span &sp, const double a[2], const double b[2], double tol)
{
    if (sp.pole[VMIN] && std::fabs(a[1] - sp.lo[1]) <= tol && std::fabs(b[1] - sp.lo[1]) <= tol)
        return 1;
    if (sp.pole[UMAX] && std::fabs(a[0] - sp.hi[0]) <= tol && std::fabs(b[0] - sp.hi[0]) <= tol)
        return 2;
    if (sp.pole[VMAX] && std::fabs(a[1] - sp.hi[1]) <= tol && std::fabs(b[1] - sp.hi[1]) <= tol)
        return 3;
    if (sp.pole[UMIN] && std::fabs(a[0] - sp.lo[0]) <= tol && std::fabs(b[0] - sp.lo[0]) <= tol)
        return 4;
    return 0;
}

// Returns 0 for no jump, 1 for u and 2 for v, with v winning if both jump. A large step is normal
// over a seam, and also around a pole, so those directions are left out.
int JumpDir(const Span &sp, const double a[2], const double b[2])
{
    int dir = 0;
    if (std::fabs(b[0] - a[0]) > sp.J[0] && !sp.PolesAlong(0) && !sp.closed[0])
        dir = 1;
    if (std::fabs(b[1] - a[1]) > sp.J[1] && !sp.PolesAlong(1) && !sp.closed[1])
        dir = 2;
    return dir;
}

bool BadProjection(const Span &sp, int status, const double Tm[3], const double prev_pt[3], const double pt[3],
                   const double prev_uv[2], const double uv[2])
{
    if (status < 0)
        return true;
    // The step on the surface must follow the mean tangent of the curve. A cosine below 0.9, about
    // 26 degrees, suggests that the projection slid to another part of the surface.
    const double chord[3] = {pt[0] - prev_pt[0], pt[1] - prev_pt[1], pt[2] - prev_pt[2]};
    if (mth_CosAngle(Tm, chord, 3) < 0.9)
        return true;
    return JumpDir(sp, prev_uv, uv) != 0;
}

struct Candidate {
    double uv[2] = {0, 0}, pt[3] = {0, 0, 0};
    // Starts far above real distances, so the first projection considered becomes the best one.
    double d2 = 1e20;
};

// The whole marching stage; *degenerate set when the span is too short to sample.
int March(Span &sp, bool first_span, gdx__UVPolyList &list, bool *done, double start_uv[2])
{
    *done = false;
    const double ptol = sp.ptol;
    // Span length and sample count.
    double L = 0, prev[3], cur[3];
    if (int status = Eval(sp, sp.t0, 0, prev, nullptr))
        return status;
    // Six chords give a rough length that sets the number of samples. Going by length alone, tol =
    // 0.01 and L = 0.5 give 90: L is above 10 tol = 0.1 but within 75 tol = 0.75.
    for (int k = 1; k <= 6; ++k) {
        const double tk = k == 6 ? sp.t1 : sp.t0 + k * (sp.t1 - sp.t0) / 6.0;
        if (int status = Eval(sp, tk, 0, cur, nullptr))
            return status;
        L += mth_Distance(3, prev, cur);
        std::memcpy(prev, cur, sizeof(cur));
    }
    int n = 120;
    if (10.0 * sp.tol >= L || 0.0009 * sp.tol > ptol)
        n = 60;
    else if (75.0 * sp.tol >= L || 0.009 * sp.tol > ptol)
        n = 90;
    sp.cap = n + kSpare;
    sp.t.assign(sp.cap, 0.0);
    sp.uv.assign(2 * sp.cap, 0.0);
    sp.xyz.assign(3 * sp.cap, 0.0);
    sp.dt = (sp.t1 - sp.t0) / (n - 1);

    // Start point.
    double P0[3], T0[3];
    if (int status = Eval(sp, sp.t0, 0, P0, T0))
        return status;
    double *uv0 = sp.UV(0), *x0 = sp.XYZ(0);
    gdx_SurfRange whole;
    WholeBox(sp, whole);
    // A later span starts where the one before it ended, so the trace stays connected. The first
    // span has no such point and searches the whole surface, passing parameters below the range to
    // ask for the grid.
    if (!first_span) {
        uv0[0] = start_uv[0], uv0[1] = start_uv[1];
        if (int status = gdx__NurbSurfPoint(0, sp.s, uv0[0], uv0[1], x0))
            return status;
    } else {
        int st = 0;
        if (int status = Project(sp, P0, sp.lo[0] - 1.0, sp.lo[1] - 1.0, 0, whole, uv0, x0, &st))
            return status;
        // Without convergence, a second search uses a finer look at the box around the first
        // result. The nearer of the two points is kept.
        if (st < 0) {
            gdx_SurfRange box;
            double found[2] = {uv0[0], uv0[1]};
            LocalBox(sp, found, box);
            double uv2[2], x2[3];
            if (int status = Project(sp, P0, sp.lo[0] - 1.0, sp.lo[1] - 1.0, -1, box, uv2, x2, &st))
                return status;
            if (mth_DistanceSq(3, x2, P0) < mth_DistanceSq(3, x0, P0))
                std::memcpy(uv0, uv2, sizeof(uv2)), std::memcpy(x0, x2, sizeof(x2));
        }
    }
    sp.t[0] = sp.t0;
    sp.maxd2 = mth_DistanceSq(3, P0, x0);
    int start_side = 0;
    if (sp.any_pole || sp.closed[0] || sp.closed[1]) {
        auto hit = [&](int side, int d, bool high, bool allowed) {
            const double bound = high ? sp.hi[d] : sp.lo[d];
            if (allowed && std::fabs(uv0[d] - bound) <= sp.H[d]) {
                start_side = side;
                // In a later span the start must remain equal to the end of the previous one, so
                // it is classified here but not moved.
                if (first_span)
                    uv0[d] = bound;
            }
        };
        hit(4, 0, false, sp.pole[UMIN] || sp.closed[0]);
        hit(2, 0, true, sp.pole[UMAX] || sp.closed[0]);
        hit(1, 1, false, sp.pole[VMIN] || sp.closed[1]);
        hit(3, 1, true, sp.pole[VMAX] || sp.closed[1]);
        if (start_side != 0) {
            // No second sample exists yet, so the start serves as its own reference. The call
            // after the marching loop repeats this with sample 1.
            double ref[2] = {uv0[0], uv0[1]};
            if (int status = gdx__ParmAtPoleFromDir(0, 0, sp.s, &uv0[0], &uv0[1], T0, ref[0], ref[1], sp.poles))
                return status;
            if (first_span)
                if (int status = gdx__NurbSurfPoint(0, sp.s, uv0[0], uv0[1], x0))
                    return status;
        }
        sp.start_pole = 0;
        // Counts poles only, while start_side above also reports a start on a seam.
        if (sp.pole[VMIN] && std::fabs(uv0[1] - sp.lo[1]) <= sp.H[1])
            sp.start_pole = 1;
        if (sp.pole[UMAX] && std::fabs(uv0[0] - sp.hi[0]) <= sp.H[0])
            sp.start_pole = 2;
        if (sp.pole[VMAX] && std::fabs(uv0[1] - sp.hi[1]) <= sp.H[1])
            sp.start_pole = 3;
        if (sp.pole[UMIN] && std::fabs(uv0[0] - sp.lo[0]) <= sp.H[0])
            sp.start_pole = 4;
    }

    // Marching.
    double S = 0, prevP[3], prevT[3];
    std::memcpy(prevP, P0, sizeof(P0));
    std::memcpy(prevT, T0, sizeof(T0));
    // pending remembers, with a minus sign, the direction in which the last stored sample jumped.
    // While it is set, the next point is searched on the grid, which shows whether the curve
    // really went there or that sample was an outlier.
    int m = 1, pending = 0;
    for (int i = 1; i < n; ++i) {
        const double ti = i == n - 1 ? sp.t1 : sp.t0 + i * (sp.t1 - sp.t0) / (n - 1);
        double Pi[3], Ti[3];
        if (int status = Eval(sp, ti, GDX_LEFT_U, Pi, Ti))
            return status;
        S += mth_Distance(3, prevP, Pi);
        // The mean of the tangents at both ends of the step is the direction BadProjection
        // compares with the chord.
        const double Tm[3] = {0.5 * (prevT[0] + Ti[0]), 0.5 * (prevT[1] + Ti[1]), 0.5 * (prevT[2] + Ti[2])};
        std::memcpy(prevP, Pi, sizeof(Pi));
        std::memcpy(prevT, Ti, sizeof(Ti));
        const double *puv = sp.UV(m - 1), *ppt = sp.XYZ(m - 1);
        Candidate best, last;
        bool bad = true;
        auto consider = [&](const double uv[2], const double pt[3]) {
            Candidate c;
            std::memcpy(c.uv, uv, 2 * sizeof(double));
            std::memcpy(c.pt, pt, 3 * sizeof(double));
            c.d2 = mth_DistanceSq(3, Pi, pt);
            last = c;
            if (c.d2 < best.d2)
                best = c;
        };
        if (pending == 0) {
            double uv[2], pt[3];
            int st = 0;
            if (int status = Project(sp, Pi, puv[0], puv[1], 1, whole, uv, pt, &st))
                return status;
            consider(uv, pt);
            bad = BadProjection(sp, st, Tm, ppt, pt, puv, uv);
            if (bad && m >= 2) {
                const double *pp = sp.UV(m - 2);
                // The second start continues the last step. On a closed range of 0 to 360, samples
                // 345 and 355 give 365, which wraps to 5; an open direction stops at its bound.
                double start[2] = {2 * puv[0] - pp[0], 2 * puv[1] - pp[1]};
                for (int d = 0; d < 2; ++d) {
                    if (sp.closed[d]) {
                        if (start[d] > sp.hi[d])
                            start[d] -= sp.range[d];
                        else if (start[d] < sp.lo[d])
                            start[d] += sp.range[d];
                    }
                    start[d] = std::clamp(start[d], sp.lo[d], sp.hi[d]);
                }
                if (int status = Project(sp, Pi, start[0], start[1], 1, whole, uv, pt, &st))
                    return status;
                consider(uv, pt);
                bad = BadProjection(sp, st, Tm, ppt, pt, puv, uv);
            }
            // A result on a pole side is sent on to the grid search even if it passed the tests,
            // because the parameter around the pole is not determined there.
            if (!bad && sp.any_pole && OnPoleSide(sp, last.uv, sp.H[0], sp.H[1]))
                bad = true;
        }
        if (bad) {
            double uv[2], pt[3];
            int st = 0;
            if (int status = Project(sp, Pi, sp.lo[0] - 1.0, sp.lo[1] - 1.0, 1, whole, uv, pt, &st))
                return status;
            consider(uv, pt);
            // Last resort: a fresh grid over the box around the previous sample. The nearest of
            // the tried points is the one stored.
            if (st < 0) {
                gdx_SurfRange box;
                LocalBox(sp, puv, box);
                if (int status = Project(sp, Pi, sp.lo[0] - 1.0, sp.lo[1] - 1.0, -1, box, uv, pt, &st))
                    return status;
                consider(uv, pt);
            }
        }
        const int jd = JumpDir(sp, puv, last.uv);
        int slot = m;
        if (jd == 0 || pending == 0) {
            // Skips a point that coincides with the last one, or that only moves along a pole
            // side, where different uv are the same model point.
            if (std::hypot(best.uv[0] - puv[0], best.uv[1] - puv[1]) <= sp.zero ||
                CommonPoleSide(sp, best.uv, puv, sp.zero) != 0)
                continue;
        } else {
            // A second jump in the same direction means the curve came back, so the stored sample
            // was an outlier and is overwritten. With J = 4, samples 2, 8, 2.2 in u keep 2 and
            // 2.2. A jump in the other direction cannot be resolved and ends the march.
            if (jd != -pending)
                return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
            slot = m - 1;
        }
        if (sp.start_pole != 0 && slot == 1) {
            const bool u_side = sp.start_pole == 2 || sp.start_pole == 4;
            // Leaves out samples that are still close to the starting pole, so that sample 1 gives
            // a clear direction for the start.
            if (u_side ? std::fabs(best.uv[0] - uv0[0]) <= sp.H[0] : std::fabs(best.uv[1] - uv0[1]) <= sp.H[1])
                continue;
        }
        pending = -jd;
        sp.t[slot] = ti;
        std::memcpy(sp.UV(slot), best.uv, sizeof(best.uv));
        std::memcpy(sp.XYZ(slot), best.pt, sizeof(best.pt));
        sp.maxd2 = std::max(sp.maxd2, best.d2);
        m = slot + 1;
    }
    sp.count = m;
    // Now that sample 1 is known, the parameter of the start along the pole or seam is determined
    // again with it as the reference.
    if (start_side != 0) {
        double ref[2] = {uv0[0], uv0[1]};
        if (m >= 2)
            ref[0] = sp.UV(1)[0], ref[1] = sp.UV(1)[1];
        if (int status = gdx__ParmAtPoleFromDir(0, 0, sp.s, &uv0[0], &uv0[1], T0, ref[0], ref[1], sp.poles))
            return status;
    }

    // A degenerate span.
    if (S <= ptol) {
        *done = true;
        const double first = sp.c->bounds[0], lastk = sp.c->bounds[1];
        const bool at_first = sp.t0 <= first, at_last = sp.t1 >= lastk;
        // The curve stands on a pole here and may still turn, so a link from the arriving to the
        // departing uv goes into the list. In the first or last span of an open curve there is
        // nothing to link on one side.
        if (sp.start_pole != 0 && !(!sp.c->closed && (at_first || at_last))) {
            double a[2] = {uv0[0], uv0[1]}, b[2] = {uv0[0], uv0[1]};
            double ref[2] = {uv0[0], uv0[1]};
            // On a closed curve, the direction before the first span is found at the curve's end,
            // and the one after the last span at its start.
            if (int status = FixAtPole(sp, 0x10, at_first ? lastk : sp.t0, true, a, ref))
                return status;
            if (int status = FixAtPole(sp, 0, at_last ? first : sp.t1, false, b, ref))
                return status;
            gdx_UVPolyNode *node = gdx__NewUVPolyNode(2, 0);
            if (node == nullptr)
                return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
            node->uv[0] = a[0], node->uv[1] = a[1], node->uv[2] = b[0], node->uv[3] = b[1];
            list.Append(node);
            start_uv[0] = b[0], start_uv[1] = b[1];
        } else if (at_first) {
            start_uv[0] = uv0[0], start_uv[1] = uv0[1];
        }
        return 0;
    }
    return 0;
}

} // namespace

// Projects the part [t0, t1] of a curve and hands back the uv trace as a list of nodes. March
// collects samples, PolePoints marks the cuts at poles, Pieces makes nodes of the runs between
// them, and SeamsAndDensity cuts those at the seams and evens them out. The spans of a curve must
// be passed in order with the same grid, nu, nv, density, poles and start_uv, because these carry
// the state from one call to the next; a null *grid marks the first span.
int gdx__ProjectNurbSpanToNurbSurf(int /*flags*/, int model, const gdx_nurb_curve *curve,
                                   const gdx_nurb_surf *surface, double t0, double t1, double tol,
                                   gdx_UVPolyNode **list, double *max_dev, gdx_PointNet *grid, double start_uv[2],
                                   int *nu, int *nv, int *density, gdx_PoleRecord *poles)
{
    *list = nullptr;
    Span sp;
    sp.model = model;
    sp.c = curve;
    sp.s = surface;
    sp.t0 = t0, sp.t1 = t1, sp.tol = tol;
    sp.grid = grid;
    sp.poles = poles;
    sp.lo[0] = surface->u_bounds[0], sp.hi[0] = surface->u_bounds[1];
    sp.lo[1] = surface->v_bounds[0], sp.hi[1] = surface->v_bounds[1];
    sp.ptol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    sp.ntol = 3.0 * sp.ptol;
    sp.zero = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    sp.parm_base = 100.0 * gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
    for (int d = 0; d < 2; ++d) {
        sp.range[d] = sp.hi[d] - sp.lo[d];
        sp.H[d] = sp.range[d] * sp.parm_base;
        sp.J[d] = 0.4 * sp.range[d];
    }
    sp.closed[0] = surface->u_closed != 0;
    sp.closed[1] = surface->v_closed != 0;
    const bool first_span = *grid == nullptr;
    const bool last_span = t1 >= curve->bounds[1];

    // Every failure frees the grid cache.
    struct CacheGuard {
        // Frees the grid on each early return and leaves *grid null, so a further call would begin
        // again as a first span. After success it stays armed just for the last span, since
        // earlier ones pass the grid on.
        gdx_PointNet *grid;
        bool armed = true;
        ~CacheGuard()
        {
            if (armed && *grid != nullptr) {
                gdx__FreePointNet(*grid);
                *grid = nullptr;
            }
        }
    } cache{grid};

    // A negative side[0] marks a pole record that is not filled in yet. Otherwise later spans
    // reuse the flags found by the first.
    if (first_span || poles->side[0] < 0) {
        int flags4[4] = {0, 0, 0, 0};
        {
            gdx__ScaledPointTol raised(10.0);
            gdx__NurbSurfPoleFlags(0, surface, flags4);
        }
        for (int k = 0; k < 4; ++k)
            poles->side[k] = flags4[k];
    }
    for (int k = 0; k < 4; ++k)
        sp.pole[k] = poles->side[k] > 0 ? 1 : 0;
    sp.any_pole = sp.pole[0] || sp.pole[1] || sp.pole[2] || sp.pole[3];

    if (first_span) {
        int cu = surface->num_of_u_ctrl_pts, cv = surface->num_of_v_ctrl_pts;
        sp.nu = cu == 2 ? 10 : cu > 9 ? 25 : 13;
        sp.nv = cv == 2 ? 10 : cv > 9 ? 25 : 13;
        sp.density = 0;
        double lu = 0, lv = 0;
        if (gdx__NurbSurfMeanPolyLengths(0, surface, &lu, &lv) == 0 && lv > 0.0) {
            // Makes the grid denser in the direction that is much longer. With mean lengths 240
            // and 10, r is 24, so an nu of 13 becomes 26, and a pole on a v side then raises it to
            // 39.
            const double r = lu / lv;
            if (r >= 120.0)
                sp.nu *= 3, sp.density = 1;
            else if (r >= 12.0)
                sp.nu *= 2, sp.density = 1;
            if (r <= 0.012)
                sp.nv *= 3, sp.density = 2;
            else if (r <= 0.12)
                sp.nv *= 2, sp.density = 2;
        }
        if (sp.pole[VMIN] || sp.pole[VMAX])
            sp.nu = sp.nu * 3 / 2;
        if (sp.pole[UMAX] || sp.pole[UMIN])
            sp.nv = sp.nv * 3 / 2;
    } else {
        sp.nu = *nu, sp.nv = *nv, sp.density = *density;
    }
    *nu = sp.nu, *nv = sp.nv, *density = sp.density;

    gdx__UVPolyList nodes;
    bool degenerate = false;
    if (int status = March(sp, first_span, nodes, &degenerate, start_uv))
        return status;
    *nu = sp.nu, *nv = sp.nv;
    // The grid still has to survive for the next span, so the guard is disarmed here as well.
    // max_dev stays as it was.
    if (degenerate) {
        cache.armed = last_span;
        *list = nodes.Release();
        return 0;
    }
    if (sp.any_pole) {
        if (int status = PolePoints(sp))
            return status;
    } else {
        // Without poles the samples form one piece, which ends at the last of them.
        sp.breaks.push_back(sp.count - 1);
    }
    if (int status = Pieces(sp, nodes))
        return status;
    if (int status = SeamsAndDensity(sp, nodes))
        return status;
    *max_dev = std::max(*max_dev, std::sqrt(sp.maxd2));
    // Read after the seam cuts, so the next span starts on the side of the seam on which this one
    // left off.
    if (!last_span && nodes.tail != nullptr) {
        const gdx_UVPolyNode *tail = nodes.tail;
        start_uv[0] = tail->uv[2 * (tail->count - 1)];
        start_uv[1] = tail->uv[2 * (tail->count - 1) + 1];
    }
    cache.armed = last_span;
    *list = nodes.Release();
    return 0;
}
