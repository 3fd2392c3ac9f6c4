// gdx__ApproxProjSurfLoopCurve - a boundary loop on a closed surface drawn from its model curves projected onto the surface, unwrapped across the seams and met once at the poles.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_facet_private.h"
#include "gpj.h"
#include "mda.h"
#include "mda_lock.h"
#include "mpm.h"
#include "mth.h"
#include "zox.h"

namespace {

constexpr const char *kName = "gdx__ApproxProjSurfLoopCurve";
constexpr int kCleanupLine = 1664;
// The spacing of doubles just above 1, used where two parameters must agree up to rounding and not
// merely to tolerance.
constexpr double kTiny = 2.220446049250313e-16;

// Lowers MODEL_SPACE_PNT_TOL to tol for its lifetime when it is larger (a tolerance of 0
// changes nothing).
class ProjectTolGuard {
public:
    // The old value is saved even when nothing is lowered, so the destructor can write it back
    // without a condition.
    explicit ProjectTolGuard(double tol) : saved_(gdx_Tolerances->MODEL_SPACE_PNT_TOL)
    {
        if (tol > 0.0 && saved_ > tol)
            gdx_Tolerances->MODEL_SPACE_PNT_TOL = tol;
    }
    ~ProjectTolGuard() { gdx_Tolerances->MODEL_SPACE_PNT_TOL = saved_; }
    // A copy would write the global tolerance back a second time, possibly after it had been
    // changed again.
    ProjectTolGuard(const ProjectTolGuard &) = delete;
    ProjectTolGuard &operator=(const ProjectTolGuard &) = delete;

private:
    double saved_;
};

// Everything the walk over the loop keeps.
struct Walk {
    gdx_ApproxWorkspace *ws = nullptr;
    db_ptr surface = MDA_NULL_PTR;
    int model = 0;
    // Index 0 is u and index 1 is v here and in every other two-element array of the walk.
    int closed[2] = {0, 0};
    int poles = 0;
    // Index of the loop's first point. The workspace may already hold points below it, which the
    // walk leaves alone.
    int start = 0;
    // m2 is the squared junction tolerance, c2 the squared closing tolerance, p the parameter
    // tolerance and w the wider band in which Snap pulls a value onto the seam.
    double m2 = 0.0, c2 = 0.0, w = 0.0, p = 0.0;
    // The caller's u_wrap and v_wrap, set to 1 when the loop ends up with a seam jump in that
    // direction.
    int *wrap[2] = {nullptr, nullptr};
    // Seam crossings found so far per direction. EndOfLoop chooses its treatment of the loop by
    // whether this is exactly 1.
    int count[2] = {0, 0};
    // closing: the last point met the start. pending: the newest point lies on a pole and its
    // undefined coordinate still waits for the next point. straight: some edge curve's run went
    // through SingleCrossingRun as a straight one.
    bool closing = false, pending = false, straight = false;
    // Start parameters for the next projection, folded into 0 .. 1. A negative entry means there
    // is no usable guess and makes the projection search.
    double guess[2] = {-1.0, -1.0};
    // The crossing flags left by the newest point. EndOfLoop reads them so that a crossing already
    // unwrapped is not unwrapped again at the closing point.
    int prev_cross[2] = {0, 0};
    gdx_rect_mesh *cache = nullptr;
    // The largest squared distance while the walk runs; EndOfLoop takes the root.
    double worst = 0.0;
    double lift_tol = 0.0; // the projections' MODEL_SPACE_PNT_TOL

    // Parameters are normalised, but an unwrapped loop runs on into the next period, so values up
    // to 2 occur.
    double &B(int k, int c) { return ws->parms[k][c]; }
    double *P(int k) { return ws->points[k]; }
    int Last() const { return ws->num_points - 1; }
    double UvDist(int a, int b) const { return mth_Distance(2, ws->parms[a], ws->parms[b]); }
    // Whether normalised (u, v) lies on a collapsed side.
    bool OnPole(int k) const
    {
        const double *q = ws->parms[k];
        return ((poles & GDX_POLE_V0) && q[1] == 0.0) || ((poles & GDX_POLE_V1) && q[1] == 1.0) ||
               ((poles & GDX_POLE_U0) && q[0] == 0.0) || ((poles & GDX_POLE_U1) && q[0] == 1.0);
    }
    // The coordinate that is undefined on the collapsed sides: u on a side of constant v.
    int Undefined() const { return (poles & (GDX_POLE_V0 | GDX_POLE_V1)) ? 0 : 1; }
    // Folds a parameter above 1 back by one period before evaluating: 1.25 becomes 0.25, while
    // exactly 1 stays 1. Negative values are not folded.
    int SurfAt(const double q[2], double out[3]) const
    {
        return gdx_EvalSurfPoint(GDX_NORMALISED, surface, q[0] > 1.0 ? q[0] - 1.0 : q[0],
                                 q[1] > 1.0 ? q[1] - 1.0 : q[1], out);
    }
    // Moves the points from k up one place (room made by the caller); point k keeps its
    // old contents.
    void OpenSlot(int k, int end)
    {
        // end is one past the last point to move. The ranges overlap, hence memmove; num_points is
        // left for the caller to raise.
        const size_t moved = static_cast<size_t>(end - k);
        std::memmove(ws->points[k + 1], ws->points[k], moved * sizeof ws->points[0]);
        std::memmove(ws->parms[k + 1], ws->parms[k], moved * sizeof ws->parms[0]);
    }
    void CopyPoint(int to, int from)
    {
        std::memcpy(ws->points[to], ws->points[from], sizeof ws->points[0]);
        std::memcpy(ws->parms[to], ws->parms[from], sizeof ws->parms[0]);
    }
    void Swap(int a, int b)
    {
        mth_SwapArrays(3, ws->points[a], ws->points[b]);
        mth_SwapArrays(2, ws->parms[a], ws->parms[b]);
    }
    int AppendCopy(int from)
    {
        if (const int status = gdx__ApproxEnsureCapacity(0, 1))
            return status;
        CopyPoint(ws->num_points, from);
        ++ws->num_points;
        return 0;
    }
    // Writes the points first .. first + order.size() - 1 as the old points of order.
    int Reorder(int first, const std::vector<int> &order)
    {
        // All old points are read out before any is written, because source and target overlap. An
        // order may therefore name a point twice, as the rotations do to repeat the first point at
        // the end.
        try {
            std::vector<double> pts, uv;
            for (const int k : order) {
                pts.insert(pts.end(), ws->points[k], ws->points[k] + 3);
                uv.insert(uv.end(), ws->parms[k], ws->parms[k] + 2);
            }
            const int end = first + static_cast<int>(order.size());
            if (end > ws->num_points)
                if (const int status = gdx__ApproxEnsureCapacity(0, end - ws->num_points))
                    return status;
            std::memcpy(ws->points[first], pts.data(), pts.size() * sizeof(double));
            std::memcpy(ws->parms[first], uv.data(), uv.size() * sizeof(double));
            // An order longer than the present tail grows the loop; a shorter one keeps the points
            // behind it.
            ws->num_points = std::max(ws->num_points, end);
        } catch (...) {
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        }
        return 0;
    }
    // A closed loop turned to begin at its point j (its repeated first point dropped).
    int RotateTo(int j)
    {
        const int l = Last();
        if (j <= start || j > l)
            return 0;
        std::vector<int> order;
        try {
            // With start 0, points 0 .. 4 where 4 repeats 0, and j = 2, the order is 2, 3, 4, 1,
            // 2. The old first point goes, the new one is repeated at the end, and the count stays
            // the same.
            for (int k = j; k <= l; ++k)
                order.push_back(k);
            for (int k = start + 1; k <= j; ++k)
                order.push_back(k);
        } catch (...) {
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        }
        return Reorder(start, order);
    }
};

// Pulls x onto exactly 0 or 1 from either side. The seam and pole tests downstream compare with
// ==, so a value that is only near the seam would slip past them.
double Snap(double x, double w)
{
    if (std::fabs(x) < w)
        return 0.0;
    if (std::fabs(1.0 - x) < w)
        return 1.0;
    return x;
}

// A pole: a point on a collapsed side takes the undefined coordinate from its predecessor,
// and the point after it is preceded by a copy of the pole's model point with its own
// coordinate. The newest point is *n; 1 when it lies on a pole just reached.
int Poles(Walk &W, int *n)
{
    gdx_ApproxWorkspace *ws = W.ws;
    const int u = W.Undefined();
    if (!W.pending) {
        if (!W.OnPole(*n))
            return 0;
        // A pole that opens the loop has no predecessor; its coordinate is filled in from the next
        // point instead.
        if (*n > W.start)
            W.B(*n, u) = W.B(*n - 1, u);
        W.pending = true;
        return 1;
    }
    W.pending = false;
    // The pole is the loop's first point, so it needs no second copy: it simply takes the
    // coordinate of the point after it.
    if (*n - W.start == 1) {
        W.B(*n - 1, u) = W.B(*n, u);
    } else {
        // A copy of the pole's model point with the newest point's parameters on the
        // collapsed side: the pole is a piece of that side from one neighbour to the other.
        if (const int status = gdx__ApproxEnsureCapacity(0, 2))
            return -status;
        const int pole = *n - 1;
        // The newest point moves up and the pole's copy takes its place. On a side v = 0, a pole
        // at (0.2, 0) followed by (0.7, 0.1) becomes (0.2, 0), (0.7, 0), (0.7, 0.1).
        W.OpenSlot(*n, *n + 1);
        std::memcpy(ws->points[*n], ws->points[pole], sizeof ws->points[0]);
        ws->parms[*n][u] = ws->parms[*n + 1][u];
        ws->parms[*n][1 - u] = ws->parms[pole][1 - u];
        ++ws->num_points;
        ++*n;
    }
    const int a = *n - 1, b = *n;
    // When the copy and the newest point both lie on the seam, 0 and 1 name the same place, and
    // the side is fixed by the pole: leaving v = 1 the seam is u = 0, leaving v = 0 it is u = 1.
    if (W.closed[0]) {
        if (W.B(a, 1) == 1.0 && W.B(a, 0) == 1.0 && W.B(b, 0) == 1.0)
            W.B(a, 0) = W.B(b, 0) = 0.0;
        else if (W.B(a, 1) == 0.0 && W.B(a, 0) == 0.0 && W.B(b, 0) == 0.0)
            W.B(a, 0) = W.B(b, 0) = 1.0;
    }
    // The same choice for a surface closed in v, with the sides the other way round: leaving u = 0
    // the seam is v = 0, leaving u = 1 it is v = 1.
    if (W.closed[1]) {
        if (W.B(a, 0) == 0.0 && W.B(a, 1) == 1.0 && W.B(b, 1) == 1.0)
            W.B(a, 1) = W.B(b, 1) = 0.0;
        else if (W.B(a, 0) == 1.0 && W.B(a, 1) == 0.0 && W.B(b, 1) == 0.0)
            W.B(a, 1) = W.B(b, 1) = 1.0;
    }
    return 0;
}

// A seam point on the seam line between the previous point and the newest.
int SeamPoint(Walk &W, int c, int n)
{
    gdx_ApproxWorkspace *ws = W.ws;
    if (const int status = gdx__ApproxEnsureCapacity(0, 2))
        return status;
    const int o = 1 - c;
    // The seam is crossed at the end of the period nearer to the previous point.
    const double side = W.B(n - 1, c) >= 0.5 ? 1.0 : 0.0;
    // D is the newest point moved into the period next to the previous one, so that the straight
    // step between them really passes the seam. From (0.9, 0.30) to (0.2, 0.60) D is (1.2, 0.60),
    // and the step meets u = 1 at v = 0.40.
    double D[2] = {ws->parms[n][0], ws->parms[n][1]};
    if (W.B(n - 1, o) > 1.0)
        D[o] += 1.0;
    if (side == 0.0)
        D[c] -= 1.0;
    else if (W.B(n - 1, c) < 1.0)
        D[c] += 1.0;
    double dir[2];
    mth_Sub(2, ws->parms[n - 1], D, dir);
    double seam_p[2], seam_d[2];
    // The seam as a line: through the point where the other coordinate is 1, running down along
    // it.
    seam_p[c] = side;
    seam_p[o] = 1.0;
    seam_d[c] = 0.0;
    seam_d[o] = -1.0;
    double Y[2], t0 = 0.0, t1 = 0.0;
    if (mth_Intersect2DLines(2, gdx_Tolerances->PARALLEL_LINES_TOL, ws->parms[n - 1], dir, seam_p, seam_d, &t0,
                             &t1, Y) != 0) {
        // A step along the seam line: the seam point halfway.
        Y[c] = side;
        Y[o] = 0.5 * (W.B(n - 1, o) + D[o]);
    }
    // The intersection carries rounding, while later tests ask for exactly 0 or 1.
    Y[c] = side;
    W.OpenSlot(n, n + 1);
    double q[3];
    // If the surface cannot be evaluated there, the previous point's model position stands in and
    // the walk goes on.
    if (W.SurfAt(Y, q) != 0)
        std::memcpy(q, ws->points[n - 1], sizeof q);
    std::memcpy(ws->points[n], q, sizeof q);
    ws->parms[n][0] = Y[0];
    ws->parms[n][1] = Y[1];
    ++ws->num_points;
    return 0;
}

// One buffered polyline point X projected and added as the newest point, with the
// closing, junction, pole and seam rules; last_point tells whether it is the loop's last
// point.
int AddPoint(Walk &W, const double X[3], int i, int k, bool last_point, const std::vector<int> &ec_start,
             int *ec_cross, int *ec_last)
{
    gdx_ApproxWorkspace *ws = W.ws;
    // Room for the newest point and for one pole copy or seam point put in before it. The helpers
    // ask again for their own insertions.
    if (const int status = gdx__ApproxEnsureCapacity(0, 2))
        return status;
    // Until the end of this method num_points is the index of the newest point, not yet a count
    // that includes it. Every helper that inserts a point raises both n and num_points by one to
    // keep this so.
    int n = ws->num_points;
    const int start = W.start;
    // The loop's last point coincides with its first, so the first point's parameters are the best
    // guess and the loop is marked for exact closing.
    if (last_point && n > start && mth_DistanceSq(3, W.P(start), X) <= W.c2) {
        for (int c = 0; c < 2; ++c)
            W.guess[c] = W.B(start, c) > 1.0 ? W.B(start, c) - 1.0 : W.B(start, c);
        W.closing = true;
    }
    const bool search = W.guess[0] < 0.0 || W.guess[1] < 0.0;
    double foot[3], u = 0.0, v = 0.0;
    int status;
    {
        // The tightened tolerance is confined to this block, so the comparisons that follow see
        // the usual one again.
        const ProjectTolGuard precise(W.lift_tol);
        status = gdx__ProjectPointSurfaceDb(GDX_PROJ_NORMALISED | (search ? GDX_PROJ_SEARCH : 0), W.model, W.surface,
                                            &W.cache, X, search ? 0.0 : W.guess[0], search ? 0.0 : W.guess[1], 10,
                                            foot, &u, &v);
    }
    // A projection that did not converge is still used; its distance enters the deviation like any
    // other.
    if (status != 0 && status != GDX_NOCONVERGE)
        return status;
    const double dev2 = mth_DistanceSq(3, foot, X);
    // The drawn point is the foot on the surface, not the model curve's point X.
    std::memcpy(ws->points[n], foot, sizeof foot);
    ws->parms[n][0] = u;
    ws->parms[n][1] = v;

    // A jump back over the whole doubled interval at a junction.
    if (i > 0 && k == 0 && n > start)
        for (int c = 0; c < 2; ++c)
            if (W.closed[c] && W.B(n - 1, c) - W.B(n, c) > 1.5) {
                // With the previous point at 1.8 and the new one at 0.1, the points so far drop to
                // 0.8 at their end and the new one rises to 1.1, leaving a step of 0.3.
                for (int j = start; j < n; ++j)
                    W.B(j, c) -= 1.0;
                W.B(n, c) += 1.0;
            }
    for (int c = 0; c < 2; ++c)
        W.B(n, c) = Snap(W.B(n, c), W.w);

    // May insert a pole copy and so move the newest point to n + 1.
    const int pole = Poles(W, &n);
    // Poles negates a failure status to keep it apart from its answers 0 and 1; it is turned back
    // here.
    if (pole < 0)
        return -pole;
    // The closing point takes the first point's parameters exactly, folded into one period. On a
    // pole this is skipped, since the undefined coordinate there belongs to the predecessor.
    if (pole == 0 && W.closing)
        for (int c = 0; c < 2; ++c)
            W.B(n, c) = W.B(start, c) > 1.0 ? W.B(start, c) - 1.0 : W.B(start, c);

    for (int c = 0; c < 2; ++c)
        W.guess[c] = W.B(n, c) > 1.0 ? W.B(n, c) - 1.0 : W.B(n, c);
    W.worst = std::max(W.worst, dev2);
    // One negative entry is enough to make the next projection search instead of starting from a
    // poor foot.
    if (status == GDX_NOCONVERGE)
        W.guess[0] = -1.0;

    // A step of more than half a period onto the seam means the wrong one of its two names was
    // taken: after 0.95, a point at 0 becomes 1. A point waiting on a pole is left out, as its
    // coordinate is only borrowed.
    if (n > start && !W.pending)
        for (int c = 0; c < 2; ++c) {
            if (!W.closed[c] || !(std::fabs(W.B(n, c) - W.B(n - 1, c)) > 0.5))
                continue;
            if (W.B(n, c) == 0.0)
                W.B(n, c) = 1.0;
            else if (W.B(n, c) == 1.0)
                W.B(n, c) = 0.0;
            else if (W.B(n - 1, c) == 2.0 && W.B(n, c) < 0.5)
                W.B(n, c) = 2.0;
        }

    int cross[2] = {0, 0};
    gdx__ApproxProjLoopSeamEnds(0, W.closed[0], W.closed[1], start, n, &cross[0], &cross[1]);
    const double zero = gdx_Tolerances->ZERO_TOL;
    // When both directions report a crossing and the previous point already lies on a seam, moving
    // that point to the seam's other name shortens the step: before 0.9, a 0 becomes 1. Only the
    // first direction that fits is changed.
    if (cross[0] && cross[1] && W.closed[0] && W.closed[1] && n > start) {
        for (int c = 0; c < 2; ++c) {
            if ((std::fabs(W.B(n - 1, c)) <= zero && W.B(n, c) > 0.5) ||
                (std::fabs(1.0 - W.B(n - 1, c)) <= zero && W.B(n, c) < 0.5)) {
                W.B(n - 1, c) = 1.0 - W.B(n - 1, c);
                break;
            }
        }
    }
    for (int c = 0; c < 2; ++c) {
        if (!cross[c] || !W.closed[c] || n <= start)
            continue;
        // A step that crosses both seams gets a single seam point, the one in u.
        if (c == 1 && cross[0] && W.closed[0])
            break;
        auto near_seam = [&](double x) { return std::fabs(x) <= zero || std::fabs(1.0 - x) <= zero; };
        // If either end already lies on the seam, that point serves as the crossing and another
        // would only duplicate it.
        if (near_seam(W.B(n, c)) || near_seam(W.B(n - 1, c)))
            continue;
        if (const int grown = SeamPoint(W, c, n))
            return grown;
        ++n;
    }

    // The previous edge curve may have run along the seam under its other name. If its whole run
    // stays within p of 0 or 1 and the new edge starts more than 0.6 away, the run is flipped: a
    // run at u = 0 before a start at 0.95 goes to u = 1, and there is no crossing left to count.
    if ((cross[0] && W.closed[0]) || (cross[1] && W.closed[1])) {
        if (i > 0) {
            const int c = W.closed[0] ? 0 : 1;
            const int j1 = ec_start[static_cast<size_t>(i)], j0 = ec_start[static_cast<size_t>(i) - 1];
            if (j1 - 1 >= start && j1 <= n) {
                const double x = W.B(j1 - 1, c);
                bool along = (x < W.p || 1.0 - x < W.p) && std::fabs(x - W.B(j1, c)) > 0.6;
                for (int j = j0 + 1; along && j <= j1 - 1; ++j)
                    along = std::fabs(W.B(j, c) - W.B(j - 1, c)) <= W.p;
                if (along) {
                    for (int j = j0; j <= j1 - 1; ++j)
                        W.B(j, c) = 1.0 - W.B(j, c);
                    cross[c] = 0;
                }
            }
        }
    }

    {
        // np goes in as the newest point's index and can come back changed, so n and num_points
        // are both taken from it.
        int np = ws->num_points;
        const int unwrap = gdx__ApproxProjLoopUnwrapSeam(0, W.closed[0], W.closed[1], cross[0], cross[1], start, &np,
                                                         W.wrap[0], W.wrap[1]);
        ws->num_points = np;
        n = np;
        if (unwrap)
            return unwrap;
    }

    const double pp = W.p;
    // Tells whether a flagged crossing in direction c, with o the other direction, is none after
    // all: the other coordinate must not run the wrong way by more than p, and the last three
    // points (or two) must lie at or below 1 with steps under half a period. The loop's first
    // point alone never clears a flag.
    auto not_crossing = [&](int c, int o) {
        const bool first_test = c == 0 ? W.B(n, o) - W.B(n - 1, o) >= -pp : W.B(n - 1, o) - W.B(n, o) >= -pp;
        if (!first_test)
            return false;
        if (n - start >= 2)
            return W.B(n, c) <= 1.0 && W.B(n - 1, c) <= 1.0 && W.B(n - 2, c) <= 1.0 &&
                   std::fabs(W.B(n, c) - W.B(n - 1, c)) < 0.5 && std::fabs(W.B(n - 1, c) - W.B(n - 2, c)) < 0.5;
        if (n - start == 1)
            return W.B(n - 1, c) <= 1.0 && W.B(n, c) <= 1.0 && std::fabs(W.B(n, c) - W.B(n - 1, c)) < 0.5;
        return false;
    };
    if (cross[0] && not_crossing(0, 1))
        cross[0] = 0;
    // v is examined only once u is out of the question, so a step flagged in both keeps its v flag
    // while u still crosses.
    if (!cross[0] && cross[1] && not_crossing(1, 0))
        cross[1] = 0;

    for (int c = 0; c < 2; ++c)
        if (cross[c]) {
            // A step that crosses in both directions counts twice for the edge curve, which keeps
            // it out of SingleCrossingRun.
            ++W.count[c];
            ++*ec_cross;
            *ec_last = n;
        }
    // Only now does the newest point count as part of the loop.
    ws->num_points = n + 1;
    W.prev_cross[0] = cross[0];
    W.prev_cross[1] = cross[1];
    return 0;
}

// An edge curve's run r .. last that crosses the seam once: when it is straight in the
// parameter square it is put one period down and turned to begin at its crossing.
int SingleCrossingRun(Walk &W, int r, int lc, const double F[3], const double L[3])
{
    gdx_ApproxWorkspace *ws = W.ws;
    const int b = W.closed[0] ? 0 : 1;
    int last = W.Last();
    bool all_above = true, degenerate = false;
    for (int j = r; j + 2 <= last; ++j) {
        if (W.B(j, b) < 1.0)
            all_above = false;
        // The first triple that is not collinear within p ends the test: the run is curved and
        // stays as it is.
        degenerate = mth_IsDegenerateTriangle(2, W.p, ws->parms[j], ws->parms[j + 1], ws->parms[j + 2]) != 0;
        if (!degenerate)
            break;
    }
    // A run too short for a triple is not taken for straight.
    if (!degenerate)
        return 0;
    W.straight = true;
    int b2 = b;
    // With both directions closed, the direction to shift is the one the first step moves in; a
    // first step that leaves u unchanged up to rounding means v.
    if (W.closed[0] && W.closed[1])
        b2 = std::fabs(W.B(r, 0) - W.B(r + 1, 0)) >= 10.0 * kTiny ? 0 : 1;
    // Brings the run back into 0 .. 1 by lowering only the part beyond 1. Values 1.2, 1.1, 0.9,
    // 0.8, 0.7 with lc at 0.9 become 0.2, 0.1, 0.9, 0.8, 0.7, and the turn below makes that 0.9,
    // 0.8, 0.7, 0.2, 0.1, one even descent.
    if (all_above) {
        for (int j = r; j <= last; ++j)
            W.B(j, b2) -= 1.0;
    } else if (W.B(lc, b2) < 1.0) {
        for (int j = r; j < lc; ++j)
            W.B(j, b2) -= 1.0;
    } else {
        for (int j = lc; j <= last; ++j)
            W.B(j, b2) -= 1.0;
    }
    // The point just before the crossing is the seam again under its name 0, so it moves along as
    // the head of the turned run.
    if (lc - 2 >= r && W.B(lc - 1, b2) == 0.0 && W.B(lc - 2, b2) == 1.0)
        --lc;
    if (lc > r) {
        std::vector<int> order;
        try {
            for (int j = lc; j <= last; ++j)
                order.push_back(j);
            for (int j = r; j < lc; ++j)
                order.push_back(j);
        } catch (...) {
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        }
        if (const int status = W.Reorder(r, order))
            return status;
    }
    // The edge curve is closed in the model, so after the turn its run must start and end on the
    // seam. A run from 0.9 to 0.1 gets 1 put in front and 0 behind.
    if (mth_Distance(3, F, L) < W.p) {
        double Y[2] = {W.B(r, 0), W.B(r, 1)};
        // Looks for the nearer of 0 and 1 in direction b2, at the other coordinate of the run's
        // first point. It answers false when the point is already within p of it or exactly
        // midway.
        auto pick = [&](int k, double *value) {
            double y0[2] = {Y[0], Y[1]}, y1[2] = {Y[0], Y[1]};
            y0[b2] = 0.0;
            y1[b2] = 1.0;
            const double d0 = mth_Distance(2, ws->parms[k], y0), d1 = mth_Distance(2, ws->parms[k], y1);
            if ((d0 < d1 && d0 > W.p) || (d1 < d0 && d1 > W.p)) {
                *value = d0 < d1 ? 0.0 : 1.0;
                return true;
            }
            return false;
        };
        double value = 0.0;
        if (pick(r, &value)) {
            Y[b2] = value;
            if (const int status = gdx__ApproxEnsureCapacity(0, 1))
                return status;
            W.OpenSlot(r, ws->num_points);
            double q[3];
            if (const int status = W.SurfAt(Y, q))
                return status;
            std::memcpy(ws->points[r], q, sizeof q);
            ws->parms[r][0] = Y[0];
            ws->parms[r][1] = Y[1];
            ++ws->num_points;
        }
        last = W.Last();
        if (pick(last, &value)) {
            // The added end takes the first point's other coordinate, so both ends name one
            // surface point.
            double Z[2] = {Y[0], Y[1]};
            Z[b2] = value;
            if (const int status = gdx__ApproxEnsureCapacity(0, 1))
                return status;
            double q[3];
            if (const int status = W.SurfAt(Z, q))
                return status;
            std::memcpy(ws->points[ws->num_points], q, sizeof q);
            ws->parms[ws->num_points][0] = Z[0];
            ws->parms[ws->num_points][1] = Z[1];
            ++ws->num_points;
        }
    }
    last = W.Last();
    const int start = W.start;
    if (r - start < 2) {
        // One point stands before the run and the run starts a whole period from it. Reversing
        // everything after that point lets the run start from its other end, on the same side of
        // the seam.
        if (r - start == 1 && last > start + 1 && std::fabs(W.B(start, b2) - W.B(start + 1, b2)) == 1.0)
            for (int a = start + 1, z = last; a < z; ++a, --z)
                W.Swap(a, z);
    } else if (std::fabs(W.B(r - 1, b2) - W.B(r - 2, b2)) < kTiny &&
               (W.B(r - 1, b2) < W.p || std::fabs(1.0 - W.B(r - 1, b2)) < W.p)) {
        // The two points before the run are a piece along the seam. They are exchanged when its
        // far end is the one next to the run.
        if (W.UvDist(r, r - 2) < W.UvDist(r, r - 1))
            W.Swap(r - 1, r - 2);
    }
    // The run now lies in one period without passing the seam, so the crossing counted for it is
    // taken back.
    if (W.closed[0] && W.count[0] >= 1)
        --W.count[0];
    else if (W.closed[1] && W.count[1] > 0)
        --W.count[1];
    return 0;
}

// A closed loop crossing the seam once in direction b: lifted onto one period and turned
// to begin at its seam point, with a seam jump.
int SingleCrossingRotation(Walk &W, int b)
{
    gdx_ApproxWorkspace *ws = W.ws;
    if (const int status = gdx__ApproxEnsureCapacity(0, 1))
        return status;
    const int start = W.start, last = W.Last();
    // Relies on exact 0 and 1, as left by Snap and SeamPoint.
    int i = start;
    while (i <= last && W.B(i, b) != 0.0 && W.B(i, b) != 1.0)
        ++i;
    // A loop without a point on the seam, or with its last one only, is left as it is.
    if (i >= last)
        return 0;
    const double prev = i == start ? W.B(i, b) : W.B(i - 1, b), next = W.B(i + 1, b);
    // The three cases raise whichever part still lies in the lower period, so that the loop runs
    // between 1 and 2. For 0.8, 1, 1.2 the points up to the seam become 1.8 and 2.
    if (prev > 1.0 && next < 1.0) {
        for (int k = i; k <= last; ++k)
            W.B(k, b) += 1.0;
    } else if (prev < 1.0 && next > 1.0) {
        for (int k = start; k <= i; ++k)
            W.B(k, b) += 1.0;
    } else if (prev < 1.0) {
        for (int k = start; k <= last && !(W.B(k, b) > 1.0); ++k)
            W.B(k, b) += 1.0;
    }
    const int m2 = ws->num_points - i;
    // The direction is read from the two points after the seam point where they exist, because the
    // seam point's own value may be either of its names.
    const bool downward = (m2 < 3 && W.B(start + 1, b) < W.B(start, b)) || (m2 >= 3 && W.B(i + 2, b) < W.B(i + 1, b));
    std::vector<int> order;
    try {
        // A falling loop has its jump at the start, so the seam point goes in twice there. The
        // result reads 1, 2, 1.8 .. 1.2, 1.
        if (downward)
            order.push_back(i);
        for (int k = i; k <= last; ++k)
            order.push_back(k);
        for (int k = start + 1; k <= i; ++k)
            order.push_back(k);
    } catch (...) {
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    if (const int status = W.Reorder(start, order))
        return status;
    if (downward) {
        if (W.B(start, b) == 1.0)
            W.B(start + 1, b) = 2.0;
        else
            W.B(start, b) = 1.0;
    } else {
        // A rising loop has its jump at the end: the turned loop runs 1, 1.2 .. 1.8, 2, and the
        // copy of the first point appended below adds the final 1.
        if (W.B(start, b) == 1.0)
            W.B(W.Last(), b) = 2.0;
        else
            W.B(start, b) = 1.0;
        if (const int status = W.AppendCopy(start))
            return status;
    }
    W.B(W.Last(), b) = W.B(start, b);
    *W.wrap[b] = 1;
    return 0;
}

// The loop's end: straight-run ends, crossings at the closing point, the seam closing
// and the final closing.
int EndOfLoop(Walk &W, int r, int edges)
{
    gdx_ApproxWorkspace *ws = W.ws;
    const int start = W.start;
    if (W.straight && edges > 1 && ws->num_points > start && W.UvDist(start, W.Last()) > W.p) {
        const int last = W.Last();
        // The last run has only two points and its far end lies nearer to the point before it, so
        // it is turned round.
        if (last == r + 1 && r - 1 >= start && W.UvDist(r + 1, r - 1) < W.UvDist(r, r - 1))
            W.Swap(r, r + 1);
        if (W.closed[0] || W.closed[1]) {
            const int b = W.closed[0] ? 0 : 1;
            // The ends are one model point but sit on opposite sides of the seam; a copy of the
            // first point closes the loop in the parameters too.
            if (mth_Distance(3, W.P(start), W.P(W.Last())) < W.p &&
                std::fabs(W.B(start, b) - W.B(W.Last(), b)) == 1.0)
                if (const int status = W.AppendCopy(start))
                    return status;
        }
    }
    if (W.worst > 0.0)
        W.worst = std::sqrt(W.worst);

    if (ws->num_points - start > 1) {
        for (int c = 0; c < 2; ++c) {
            if (!W.closed[c])
                continue;
            const int last = W.Last();
            // The closing point can be a crossing that no single step showed: the ends are one
            // period apart on the seam, or both on the same seam value with a neighbour beyond 1.
            const double dd = std::fabs(W.B(start, c) - W.B(last, c));
            const double first = W.B(start, c);
            if ((dd == 1.0 && (W.B(last, c) == 0.0 || W.B(last, c) == 1.0)) ||
                (dd == 0.0 && (first == 0.0 || first == 1.0) &&
                 (W.B(start + 1, c) > 1.0 || W.B(last - 1, c) > 1.0))) {
                ++W.count[c];
                // The unwrapping expects the index of the newest point, not a count, so num_points
                // is lowered by one for the call and raised again after it.
                if (!W.prev_cross[c]) {
                    if (const int status = gdx__ApproxEnsureCapacity(0, 2))
                        return status;
                    int np = ws->num_points - 1;
                    gdx__ApproxProjLoopUnwrapSeam(0, W.closed[0], W.closed[1], c == 0, c == 1, start, &np, W.wrap[0],
                                                  W.wrap[1]);
                    ws->num_points = np + 1;
                }
            } else if (dd == 0.0 && first == 1.0) {
                // A loop that starts on the seam may run along it first. Only where it then leaves
                // above 1 is the start counted as a crossing.
                int j = start + 1;
                while (j < last && W.B(j, c) == 1.0)
                    ++j;
                if (W.B(j, c) > 1.0)
                    ++W.count[c];
            }
        }
    }

    if (ws->num_points > start &&
        mth_DistanceSq(3, W.P(start), W.P(W.Last())) <= gdx_Tolerances->MODEL_SPACE_PNT_TOL &&
        ws->num_points - start > 2) {
        // Stays true unless the loop below handles a closed direction that has no wrap flag yet.
        bool two_jumps = true;
        if ((*W.wrap[0] && W.count[0] == 1) || (*W.wrap[1] && W.count[1] == 1)) {
            const int b = *W.wrap[0] ? 0 : 1;
            const int last = W.Last();
            // A loop that wraps once and does not have a whole-period jump at both ends is turned
            // to begin at its first point with value 1.
            if (!(std::fabs(W.B(start, b) - W.B(start + 1, b)) == 1.0 &&
                  std::fabs(W.B(last, b) - W.B(last - 1, b)) == 1.0)) {
                int j = start;
                while (j <= last && W.B(j, b) != 1.0)
                    ++j;
                if (j <= last)
                    if (const int status = W.RotateTo(j))
                        return status;
            }
        } else {
            // Picks u first if it is closed and not yet marked as wrapping, otherwise v; v can
            // still follow u at the bottom of the loop.
            int b = -1, H = 0;
            if (!*W.wrap[0] && W.closed[0]) {
                b = 0;
                H = W.count[0];
            } else if (!*W.wrap[1] && W.closed[1]) {
                b = 1;
                H = W.count[1];
            }
            while (b >= 0) {
                two_jumps = false;
                const int last = W.Last();
                const double dd = std::fabs(W.B(start, b) - W.B(last, b));
                if ((H != 1 && 1.0 - dd <= W.p) ||
                    (dd <= W.p && (std::fabs(W.B(start, b) - W.B(start + 1, b)) > 0.5 ||
                                   std::fabs(W.B(last, b) - W.B(last - 1, b)) > 0.5))) {
                    int j = start;
                    while (j < ws->num_points && W.B(j, b) != 1.0)
                        ++j;
                    // The loop rises through 1 in its interior. The points before are raised a
                    // period and the seam point is split in two, so 0.8, 1, 1.2 becomes 1.8, 2, 1,
                    // 1.2 with the jump between the copies.
                    if (j + 1 < ws->num_points && j != start && W.B(j - 1, b) < 1.0 && W.B(j + 1, b) > 1.0) {
                        *W.wrap[b] = 1;
                        if (const int status = gdx__ApproxEnsureCapacity(0, 1))
                            return status;
                        for (int k = start; k < j; ++k)
                            W.B(k, b) += 1.0;
                        W.OpenSlot(j, ws->num_points);
                        ++ws->num_points;
                        W.B(j, b) += 1.0;
                    } else if (j == start) {
                        // The loop already runs from 1 to 2; only the jump back to its first point
                        // is lacking.
                        if (W.B(last, b) == 2.0) {
                            if (const int status = W.AppendCopy(j))
                                return status;
                            *W.wrap[b] = 1;
                        }
                    } else {
                        // No rising passage through 1: the points before the first 1 go up a
                        // period, which is the whole loop if no point has the value 1.
                        for (int k = start; k < j && k < ws->num_points; ++k)
                            W.B(k, b) += 1.0;
                    }
                    // After a split, j is the copy at 2. The turned loop begins there, jumps to 1
                    // at once and ends at 2 again.
                    if ((*W.wrap[0] && W.B(start, 0) != 1.0) || (*W.wrap[1] && W.B(start, 1) != 1.0))
                        if (j < ws->num_points)
                            if (const int status = W.RotateTo(j))
                                return status;
                }
                // H was read before the shifts above, so a loop with one crossing is always given
                // to the rotation here.
                if (H == 1)
                    if (const int status = SingleCrossingRotation(W, b))
                        return status;
                if (b == 0 && !*W.wrap[1] && W.closed[1] && W.count[1] > 0) {
                    b = 1;
                    H = W.count[1];
                } else {
                    b = -1;
                }
            }
        }
        if (two_jumps && (*W.wrap[0] || *W.wrap[1])) {
            const int b = *W.wrap[0] ? 0 : 1;
            int at_two = 0;
            for (int k = start; k <= W.Last(); ++k)
                at_two += W.B(k, b) == 2.0 ? 1 : 0;
            // Exactly two points at the value 2 clear the flag; the points themselves stay as they
            // are.
            if (at_two == 2)
                *W.wrap[b] = 0;
        }
    }

    // The closing point was folded and may have been shifted since, so it is made identical to the
    // first. If it waits on a pole, the first point is appended instead, which keeps the pole's
    // own point and its piece of the collapsed side.
    if (W.closing && ws->num_points - start > 1 && W.UvDist(start, W.Last()) > 0.0) {
        if (!W.pending)
            W.CopyPoint(W.Last(), start);
        else if (const int status = W.AppendCopy(start))
            return status;
    }
    return 0;
}

int Run(Walk &W, const gdx_comp_edge_curve *cec)
{
    gdx_ApproxWorkspace *ws = W.ws;
    const int edges = cec->num_of_edge_curves;
    // Restored after each edge curve, so the polylines drawn along the way do not add to the chain
    // count.
    const int32_t chains = ws->num_chains;
    std::vector<int> ec_start;
    std::vector<double> buffer;
    try {
        ec_start.assign(static_cast<size_t>(edges), 0);
    } catch (...) {
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    double prev_last[3] = {0.0, 0.0, 0.0};
    int r = W.start;
    for (int i = 0; i < edges; ++i) {
        const int s = ws->num_points;
        int ec_cross = 0, ec_last = -1;
        ws->chain_start = s;
        ec_start[static_cast<size_t>(i)] = s;
        const gdx_surf_curve &sc = cec->surf_curves[i];
        int curve_closed = 0;
        {
            void *record = nullptr;
            // Held while the model curve is drawn and tested, and released before the projections
            // start.
            mda_LockGuard lock;
            if (const int status = lock.Lock(0, sc.edge_curve, &record))
                return status;
            const db_ptr mod_curve = static_cast<const gdx_edge_curve *>(record)->mod_curve;
            if (mod_curve == MDA_NULL_PTR)
                return lock.Release(mpm_IssueMessage(0, GDX_EC_MISSING_MOD_CURVE, MPM_ERROR, sc.edge_curve));
            const int status = gdx__ApproxCurveEntity(0, mod_curve);
            ws->num_chains = chains;
            if (status)
                return lock.Release(status);
            gdx_IsCurveClosed(0, mod_curve, &curve_closed);
            if (const int released = lock.Release(0))
                return released;
        }
        // An edge curve without points leaves prev_last alone, so the next one is matched against
        // the last curve that had some.
        if (ws->num_points == s)
            continue;
        double F[3], L[3];
        std::memcpy(F, W.P(s), sizeof F);
        std::memcpy(L, W.P(ws->num_points - 1), sizeof L);
        const bool meets = s != W.start && mth_DistanceSq(3, prev_last, W.P(s)) <= W.m2;
        // sense 0 means the loop runs against the curve. An open curve in a loop of several edges
        // stays as drawn if it already starts where the previous one ended.
        if (sc.sense == 0 && !(edges > 1 && !curve_closed && meets))
            for (int a = s, z = ws->num_points - 1; a < z; ++a, --z)
                mth_SwapArrays(3, ws->points[a], ws->points[z]);
        int first = s;
        r = s;
        // The junction point is already in the loop, so this curve's copy is skipped. r steps back
        // to it, so that the run includes the piece from the junction.
        if (i > 0 && s > W.start && mth_DistanceSq(3, W.P(s), prev_last) <= W.m2) {
            first = s + 1;
            r = s - 1;
        }
        const int cnt = ws->num_points - first;
        try {
            // The raw polyline is copied out because the projected points are written from the
            // same index s on, and inserted points would overrun those still to be read.
            buffer.assign(&ws->points[first][0], &ws->points[first][0] + 3 * static_cast<size_t>(cnt));
        } catch (...) {
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        }
        ws->num_points = s;
        for (int k = 0; k < cnt; ++k) {
            const bool last_point = i == edges - 1 && k == cnt - 1;
            if (const int status =
                    AddPoint(W, &buffer[3 * static_cast<size_t>(k)], i, k, last_point, ec_start, &ec_cross, &ec_last))
                return status;
        }
        // Kept as the model curve's own end, not its foot, since the next curve's raw start is
        // compared with it.
        if (cnt > 0)
            std::memcpy(prev_last, &buffer[3 * static_cast<size_t>(cnt - 1)], sizeof prev_last);
        ws->num_chains = chains;

        const int last = W.Last();
        if (last > r) {
            const double d = W.UvDist(r, last);
            // Only a run whose ends meet in the parameters, or lie exactly a distance of 1 apart,
            // qualifies for the single-crossing treatment.
            if (d > W.p && d != 1.0)
                ec_cross = 0;
            if (ec_cross == 1 && ec_last > r)
                if (const int status = SingleCrossingRun(W, r, ec_last, F, L))
                    return status;
        }
        if (r >= W.start)
            gdx__ApproxProjLoopStraighten(0, W.surface, W.closed[0], W.closed[1], r, W.p);
    }
    if (const int status = EndOfLoop(W, r, edges))
        return status;
    ws->num_chains = chains;
    return gdx__ApproxEndChain();
}

} // namespace

// Sets up the walk, switches the top workspace to plain points, lets Run add the loop and puts the
// settings back. flags is not used. The result is 0 or a status, and the three outputs are written
// once a workspace is found.
int gdx__ApproxProjSurfLoopCurve(int /*flags*/, db_ptr surface, const gdx_comp_edge_curve *cec, int *u_wrap,
                                 int *v_wrap, double *max_deviation)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    *max_deviation = 0.0;
    Walk W;
    W.ws = ws;
    W.surface = surface;
    W.model = mda_PtrModel(surface);
    if (const int status = gdx_IsSurfaceClosed(0, surface, &W.closed[0], &W.closed[1]))
        return status;
    gdx_GetSurfacePoles(0, surface, &W.poles);
    const double m = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
    W.m2 = m * m;
    // A tolerance of 0 would demand that the loop's ends agree exactly, so closing falls back on
    // the projection tolerance. The junction test keeps m2 = 0.
    const double c = W.m2 == 0.0 ? gdx_Tolerances->PNT_PROJ_TOL : m;
    W.c2 = c * c;
    W.p = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    W.w = 100.0 * W.p;
    // One hundredth of the drawing tolerance: 0.1 gives 0.001, which keeps projection error small
    // beside it.
    W.lift_tol = 0.01 * ws->tolerance;
    *u_wrap = 0;
    *v_wrap = 0;
    W.wrap[0] = u_wrap;
    W.wrap[1] = v_wrap;
    if (cec == nullptr || cec->num_of_edge_curves <= 0 || cec->surf_curves == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

    // Run changes these settings for its own drawing; they are put back below whether it succeeds
    // or fails.
    const int32_t point_type = ws->point_type, aux = ws->aux_flag, chains = ws->num_chains;
    ws->point_type = GDX_POINTS_ONLY;
    ws->aux_flag = 0;
    W.start = ws->num_points;
    // The walk keeps (u, v) beside every point, so the parameter array must exist before the first
    // one.
    int status = ws->parms ? 0 : gdx__AllocApproxUV();
    if (status == 0)
        status = Run(W, cec);
    ws->point_type = point_type;
    ws->aux_flag = aux;
    if (status)
        ws->num_chains = chains;
    *max_deviation = W.worst;
    // The mesh is shared by all projections of the loop and freed once here, on failure too. If
    // freeing fails, that message replaces the walk's status.
    if (W.cache != nullptr && mda_FreeMem(0, W.cache) != 0)
        return mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, kName, kCleanupLine);
    return status;
}
