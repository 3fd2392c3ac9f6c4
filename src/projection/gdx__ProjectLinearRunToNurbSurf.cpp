// gdx__ProjectLinearRunToNurbSurf - the parameter-space trace of a linear run of a NURB curve on a NURB surface.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bsp.h"
#include "gdx_eval_private.h"
#include "gdx_private.h"
#include "gpj_private.h"

namespace {

// Shared by the break list, the spare slots for pole copies and the allowance of seam cuts.
constexpr int kMaxBreaks = 5;

// The surface and its derived limits, as one run sees them.
struct Frame {
    // Borrowed from the caller for the length of one run.
    const gdx_nurb_surf *rec;
    double lo[2], hi[2], width[2];
    // H is the distance at which a parameter counts as lying on a bound, J the step that counts as
    // a jump. J is 0.4 of the width, so on a range of 0 to 1 a step from 0.9 to 0.2 is a jump.
    double H[2], J[2];
    int closed[2];
    int pole[4]; // gdx_PoleRecord order
    bool any_pole;
    // The pole flag of the low and high side across direction d.
    bool LoPole(int d) const { return d == 0 ? pole[GDX_POLE_U_MIN] != 0 : pole[GDX_POLE_V_MIN] != 0; }
    bool HiPole(int d) const { return d == 0 ? pole[GDX_POLE_U_MAX] != 0 : pole[GDX_POLE_V_MAX] != 0; }
    // A jump across direction d counts unless d is closed or the rectangle has a pole side
    // running along d.
    bool JumpCounts(int d) const
    {
        // A large step in a closed direction may be a mere wrap, and along a pole side the
        // parameter can change while the model point stays put. In both cases the step says
        // nothing about a wrong projection.
        const int o = 1 - d;
        return !closed[d] && !LoPole(o) && !HiPole(o);
    }
};

int SurfPoint(const Frame &f, const double uv[2], double S[3]) { return gdx__NurbSurfPoint(0, f.rec, uv[0], uv[1], S); }

void Sub(const double a[3], const double b[3], double out[3])
{
    for (int k = 0; k < 3; ++k)
        out[k] = a[k] - b[k];
}

double Dist2(const double a[3], const double b[3])
{
    // Left squared; callers compare it with squared tolerances.
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
}

// The grid counts for a surface seen for the first time (the density mark with them).
void GridCounts(const Frame &f, int *nu, int *nv, int *density)
{
    // Two control points give 10, three to nine give 13, ten or more give 25.
    auto base = [](int count) { return count > 9 ? 25 : count == 2 ? 10 : 13; };
    int ku = base(f.rec->num_of_u_ctrl_pts), kv = base(f.rec->num_of_v_ctrl_pts), mark = 0;
    double lu = 0.0, lv = 0.0;
    // If the lengths fail or one is zero, the base counts and mark 0 stand, and the division below
    // is not reached.
    if (gdx__NurbSurfMeanPolyLengths(0, f.rec, &lu, &lv) == 0 && lu > 0.0 && lv > 0.0) {
        // The longer direction gets the finer grid. With lengths 30 and 2 the ratio is 15, so 13 u
        // divisions become 26 and mark is 1; mark 2 stands for a long v. The straightness test
        // later reads the mark to widen its limits.
        const double r = lu / lv;
        if (r >= 120.0)
            ku *= 3, mark = 1;
        else if (r >= 12.0)
            ku *= 2, mark = 1;
        if (r <= 0.012)
            kv *= 3, mark = 2;
        else if (r <= 0.12)
            kv *= 2, mark = 2;
    }
    // A pole on a v side refines u, and one on a u side refines v. Integer arithmetic rounds down:
    // 25 becomes 37.
    if (f.pole[GDX_POLE_V_MIN] || f.pole[GDX_POLE_V_MAX])
        ku = ku * 3 / 2;
    if (f.pole[GDX_POLE_U_MAX] || f.pole[GDX_POLE_U_MIN])
        kv = kv * 3 / 2;
    *nu = ku, *nv = kv, *density = mark;
}

// A node of n uv points copied from pts.
gdx_UVPolyNode *UVNode(int n, const double (*pts)[2])
{
    // Null comes back when no node could be made; the caller issues the message.
    gdx_UVPolyNode *node = gdx__NewUVPolyNode(n, 0);
    if (node != nullptr)
        std::memcpy(node->uv, pts, sizeof(double) * 2 * static_cast<std::size_t>(n));
    return node;
}

// The seam split of a node of more than two points: a point exactly on a bound of a
// closed direction ends the node there, a step of at least a jump limit across a closed
// direction ends it at the crossing; the rest goes on in a new node after it.
int SplitPolyAtSeam(const Frame &f, gdx_UVPolyNode *node, gdx_UVPolyNode **tail, gdx_PoleRecord *poles)
{
    // Resolves p at a pole or seam from the model chord between from and to. Flag 0x10 is used for
    // a point that ends a node, 0 for one that starts a node.
    auto fix = [&](int flags, double *p, const double *from, const double *to, const double *ref) {
        double A[3], B[3], tangent[3];
        if (int status = SurfPoint(f, from, A))
            return status;
        if (int status = SurfPoint(f, to, B))
            return status;
        Sub(B, A, tangent);
        return gdx__ParmAtPoleFromDir(flags, 0, f.rec, &p[0], &p[1], tangent, ref[0], ref[1], poles);
    };
    // Cuts node behind point i (kept) and puts a node of `lead` then points i + skip ... after it.
    auto cut = [&](gdx_UVPolyNode *cur, int keep, const double *lead, int from, gdx_UVPolyNode **added) {
        // With 6 points, keep 3 and from 3, the new node holds lead and points 3 to 5, four in
        // all. When from is one less than keep, the last kept point is also copied, and the caller
        // then overwrites it in the old node.
        const int rest = cur->count - from;
        gdx_UVPolyNode *n = gdx__NewUVPolyNode(rest + 1, 0);
        if (n == nullptr)
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        n->uv[0] = lead[0], n->uv[1] = lead[1];
        std::memcpy(n->uv + 2, cur->uv + 2 * from, sizeof(double) * 2 * static_cast<std::size_t>(rest));
        cur->count = keep;
        n->next = cur->next;
        cur->next = n;
        // The tail moves only when the node that was cut was the last in the list.
        if (*tail == cur)
            *tail = n;
        *added = n;
        return 0;
    };
    gdx_UVPolyNode *cur = node;
    // Every cut consumes a point; more cuts than points means the seam sides disagree.
    int cuts_left = node->count + kMaxBreaks;
    int i = 1;
    while (i < cur->count) {
        double *p = cur->uv + 2 * i, *q = p - 2;
        bool on = false, prev_on = false;
        // Exact comparison, so only points set to a bound count as on it; points merely near one
        // are left to the crossing test.
        for (int d = 0; d < 2; ++d) {
            on = on || (f.closed[d] && (p[d] == f.lo[d] || p[d] == f.hi[d]));
            prev_on = prev_on || (f.closed[d] && (q[d] == f.lo[d] || q[d] == f.hi[d]));
        }
        if (on) {
            // A step along the seam must not switch sides: with q at u = 0 and p at u = 1, p
            // becomes 0. The change is made in place, so it carries on to the following points.
            if (prev_on) {
                for (int d = 0; d < 2; ++d)
                    if (f.closed[d] && (p[d] == f.lo[d] || p[d] == f.hi[d]) && (q[d] == f.lo[d] || q[d] == f.hi[d]))
                        p[d] = q[d];
                ++i;
                continue;
            }
            // Copied first, because fix writes to p and the new node has to start from the point
            // as it was before.
            const double here[2] = {p[0], p[1]};
            if (int status = fix(0x10, p, q, here, q))
                return status;
            // Nothing follows the last point, so it is resolved as an end and no node is added.
            if (i == cur->count - 1)
                break;
            if (--cuts_left < 0)
                return GDX_BADDATA;
            gdx_UVPolyNode *added = nullptr;
            if (int status = cut(cur, i + 1, here, i + 1, &added))
                return status;
            // The same seam point, now resolved by the direction in which the run leaves it.
            if (int status = fix(0, added->uv, here, added->uv + 2, added->uv + 2))
                return status;
            cur = added;
            i = 1;
            continue;
        }
        // Crossings: the later point moved by one period towards the bound it left, the
        // crossing interpolated on that bound.
        double best[2] = {0.0, 0.0}, best_d = -1.0;
        for (int d = 0; d < 2; ++d) {
            if (!f.closed[d] || std::fabs(p[d] - q[d]) < f.J[d])
                continue;
            const int o = 1 - d;
            double later[2] = {p[0], p[1]};
            // On a range of 0 to 1, q = (0.9, 0.3) and p = (0.2, 0.6) leave through the high side.
            // p is taken as u = 1.2, the bound 1 is met at s = 1/3, and the crossing is (1, 0.4).
            const bool left_high = p[d] < q[d];
            later[d] += left_high ? f.width[d] : -f.width[d];
            // If the other direction jumps as well, it is shifted the same way, so the
            // interpolation runs the short way round. The result is brought back into the range
            // below.
            if (f.closed[o] && std::fabs(p[o] - q[o]) >= f.J[o])
                later[o] += p[o] < q[o] ? f.width[o] : -f.width[o];
            const double bound = left_high ? f.hi[d] : f.lo[d];
            // Equal values would divide by zero; the midpoint is used instead.
            const double s = later[d] != q[d] ? (bound - q[d]) / (later[d] - q[d]) : 0.5;
            double c[2];
            c[d] = bound;
            c[o] = q[o] + s * (later[o] - q[o]);
            if (f.closed[o] && c[o] > f.hi[o])
                c[o] -= f.width[o];
            else if (f.closed[o] && c[o] < f.lo[o])
                c[o] += f.width[o];
            // When both directions jump, the crossing farther from p is cut. The new node is then
            // tested again from its first step, p included.
            const double dist = std::hypot(c[0] - p[0], c[1] - p[1]);
            if (dist > best_d)
                best[0] = c[0], best[1] = c[1], best_d = dist;
        }
        if (best_d < 0.0) {
            ++i;
            continue;
        }
        if (--cuts_left < 0)
            return GDX_BADDATA;
        // The crossing is resolved twice, once as the end of the old node and once as the start of
        // the new one, because the two can belong on opposite sides of the seam.
        const double earlier[2] = {q[0], q[1]}, later[2] = {p[0], p[1]};
        double end[2] = {best[0], best[1]}, start[2] = {best[0], best[1]};
        if (int status = fix(0x10, end, earlier, later, best))
            return status;
        if (int status = fix(0, start, earlier, later, best))
            return status;
        gdx_UVPolyNode *added = nullptr;
        // The node keeps points 0 .. i - 1 and ends with the crossing.
        if (int status = cut(cur, i + 1, start, i, &added))
            return status;
        // Written after the cut, which first had to copy point i out of this slot into the new
        // node.
        cur->uv[2 * i] = end[0], cur->uv[2 * i + 1] = end[1];
        cur = added;
        i = 1;
    }
    return 0;
}

} // namespace

// Works on one run of the curve, with state carried between calls: a null *grid marks the first
// run, poles keeps the side flags, nu, nv and density go with the grid, and start_uv holds the
// point where the previous run ended. Nodes are appended to *list only after every stage has
// succeeded. *max_dev is only raised.
int gdx__ProjectLinearRunToNurbSurf(int /*flags*/, int /*model*/, const gdx_nurb_curve *curve,
                                    const gdx_nurb_surf *surface, double t0, double t1, gdx_UVPolyNode **list,
                                    double *max_dev, gdx_PointNet *grid, double start_uv[2], int *nu, int *nv,
                                    int *density, gdx_PoleRecord *poles)
{
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const double ptol = gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
    const double zero_tol = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    const double knot_tol = gdx__Tol(&gdx_TolRecord::KNOT_TOL);
    // With tol 0.001 the Newton tolerance is 0.003, and a foot more than 0.1 from its vertex is
    // too far. far2 is squared to match Dist2.
    const double newton_tol = 3.0 * tol, far2 = (100.0 * tol) * (100.0 * tol);

    Frame f{};
    f.rec = surface;
    f.lo[0] = surface->u_bounds[0], f.hi[0] = surface->u_bounds[1];
    f.lo[1] = surface->v_bounds[0], f.hi[1] = surface->v_bounds[1];
    for (int d = 0; d < 2; ++d) {
        f.width[d] = f.hi[d] - f.lo[d];
        f.H[d] = f.width[d] * 100.0 * ptol;
        f.J[d] = 0.4 * f.width[d];
    }
    f.closed[0] = surface->u_closed != 0, f.closed[1] = surface->v_closed != 0;
    const gdx_SurfRange range = {f.lo[0], f.hi[0], f.lo[1], f.hi[1]};

    // 1. Pole flags and grid counts: computed with the first run or span of a curve.
    if (*grid == nullptr || poles->side[0] < 0) {
        int sides[4] = {0, 0, 0, 0};
        {
            // The inner block destroys raised right after the pole test. The tolerances used in
            // the rest of the function were read before it was made.
            gdx__ScaledPointTol raised(10.0);
            gdx__NurbSurfPoleFlags(0, surface, sides);
        }
        // Kept in the caller's record, so that later runs can skip the test; a negative first
        // entry means not yet computed.
        for (int k = 0; k < 4; ++k)
            poles->side[k] = sides[k];
    }
    // Zero and negative entries both mean that the side is not a pole.
    for (int k = 0; k < 4; ++k)
        f.pole[k] = poles->side[k] > 0;
    f.any_pole = f.pole[0] || f.pole[1] || f.pole[2] || f.pole[3];
    if (*grid == nullptr)
        GridCounts(f, nu, nv, density);

    // 2. The vertices: the curve's points at the distinct knots of the run, its ends
    // included (on a degree-1 curve these are its control points).
    std::vector<std::array<double, 3>> P;
    std::vector<double> ts = {t0};
    // These indices span the knots of the curve's domain, without the extra ones at each end.
    for (int k = curve->degree; k <= curve->num_of_knots - curve->degree - 1; ++k) {
        const double x = curve->knots[k];
        // Repeated knots are dropped by comparing with the last value kept, and knots close to t0
        // or t1 give way to those exact ends. For degree 1, knots 0 0 1 1 2 3 3 and a run from 0
        // to 3, ts is 0, 1, 2, 3.
        if (x > t0 + knot_tol && x < t1 - knot_tol && x > ts.back() + knot_tol)
            ts.push_back(x);
    }
    ts.push_back(t1);
    for (double t : ts) {
        double D[2][3];
        if (int status = gdx__EvalNurbCurve(0, curve, t, 0, D))
            return status;
        P.push_back({D[0][0], D[0][1], D[0][2]});
    }
    const int n = static_cast<int>(P.size());
    // For a closed polygon the last vertex takes its uv from the start point instead of from a
    // projection.
    const bool closed_poly = Dist2(P.front().data(), P.back().data()) <= tol * tol;

    // The working set: room for n points and five inserted pole copies.
    const int cap = n + kMaxBreaks;
    std::vector<std::array<double, 2>> uv(static_cast<std::size_t>(cap));
    std::vector<std::array<double, 3>> S(static_cast<std::size_t>(cap));
    // Maps a slot of uv and S to its vertex in P. Slots and vertices drift apart, because repeated
    // points are dropped and pole points are doubled.
    std::vector<int> vid(static_cast<std::size_t>(cap), 0);
    // Each entry is the inclusive last slot of a piece.
    int breaks[kMaxBreaks + 1], nbreaks = 0;

    // 3. The start point.
    if (*grid == nullptr) {
        int status = 0;
        // The search call below gets a guess one unit under each lower bound, outside the range,
        // since no earlier point exists to start from.
        uv[0] = {f.lo[0], f.lo[1]};
        // The projection's own code comes back (already issued by it).
        if (int code = gdx__ProjectPointNurbSurf(0, surface, P[0].data(), f.lo[0] - 1.0, f.lo[1] - 1.0, 0, nu, nv, grid,
                                                 &range, 8, newton_tol, 4e-5, &uv[0][0], &uv[0][1], S[0].data(), &status))
            return code;
    } else {
        // A later run begins exactly where the previous one ended; the surface is only evaluated
        // there, not searched.
        uv[0] = {start_uv[0], start_uv[1]};
        if (int status = SurfPoint(f, uv[0].data(), S[0].data()))
            return status;
    }
    double max_d2 = Dist2(P[0].data(), S[0].data());

    // 4. The start side of a closed surface or one with poles.
    int start_pole = 0;
    if ((f.any_pole || f.closed[0] || f.closed[1]) && n >= 2) {
        // As a number, side is only tested against zero. start_pole keeps its number, because the
        // march needs to know which parameter is fixed on the pole side.
        int side = 0;
        const double u0 = uv[0][0], v0 = uv[0][1];
        if (u0 == f.lo[0] && (f.pole[GDX_POLE_U_MIN] || f.closed[0]))
            side = 4;
        if (u0 == f.hi[0] && (f.pole[GDX_POLE_U_MAX] || f.closed[0]))
            side = 2;
        if (v0 == f.lo[1] && (f.pole[GDX_POLE_V_MIN] || f.closed[1]))
            side = 1;
        if (v0 == f.hi[1] && (f.pole[GDX_POLE_V_MAX] || f.closed[1]))
            side = 3;
        if (side != 0) {
            double tangent[3];
            // The first chord tells which way the run leaves, and so which parameter fits a start
            // on a seam or pole.
            Sub(P[1].data(), P[0].data(), tangent);
            if (int status = gdx__ParmAtPoleFromDir(0, 0, surface, &uv[0][0], &uv[0][1], tangent, u0, v0, poles))
                return status;
            if (int status = SurfPoint(f, uv[0].data(), S[0].data()))
                return status;
        }
        // Tested on the resolved uv. 2 and 4 are the u sides, 1 and 3 the v sides.
        if (f.pole[GDX_POLE_V_MIN] && uv[0][1] == f.lo[1])
            start_pole = 1;
        if (f.pole[GDX_POLE_U_MAX] && uv[0][0] == f.hi[0])
            start_pole = 2;
        if (f.pole[GDX_POLE_V_MAX] && uv[0][1] == f.hi[1])
            start_pole = 3;
        if (f.pole[GDX_POLE_U_MIN] && uv[0][0] == f.lo[0])
            start_pole = 4;
    }

    // 5. The march over the vertices.
    int k = 1, pending = 0;
    // Returns 1 for a jump in u, 2 for one in v and 0 for none; v wins when both jump.
    auto jump_dir = [&](const double a[2], const double b[2]) {
        int dir = 0;
        if (std::fabs(b[0] - a[0]) > f.J[0] && f.JumpCounts(0))
            dir = 1;
        if (std::fabs(b[1] - a[1]) > f.J[1] && f.JumpCounts(1))
            dir = 2;
        return dir;
    };
    // Measured with the tolerance H, unlike the exact tests of the pole passes, because a
    // projected point seldom lands right on the side.
    auto on_pole_side = [&](const double p[2]) {
        return (f.pole[GDX_POLE_V_MIN] && std::fabs(p[1] - f.lo[1]) <= f.H[1]) ||
               (f.pole[GDX_POLE_U_MAX] && std::fabs(p[0] - f.hi[0]) <= f.H[0]) ||
               (f.pole[GDX_POLE_V_MAX] && std::fabs(p[1] - f.hi[1]) <= f.H[1]) ||
               (f.pole[GDX_POLE_U_MIN] && std::fabs(p[0] - f.lo[0]) <= f.H[0]);
    };
    for (int i = 1; i < n; ++i) {
        const double *prev = uv[static_cast<std::size_t>(k - 1)].data();
        const double *Sprev = S[static_cast<std::size_t>(k - 1)].data();
        const double *Pi = P[static_cast<std::size_t>(i)].data();
        double model_chord[3];
        // Measured from the vertex behind the last kept slot, which need not be vertex i - 1 since
        // vertices can be dropped. It so matches the chord between the surface points.
        Sub(Pi, P[static_cast<std::size_t>(vid[static_cast<std::size_t>(k - 1)])].data(), model_chord);
        if (closed_poly && i == n - 1) {
            // The end lies on the opposite side of a closed direction: a start at u = 0 on 0 to 1
            // gives an end at u = 1. Without the switch the trace would seem to run back across
            // the whole surface.
            double end[2] = {uv[0][0], uv[0][1]};
            for (int d = 0; d < 2; ++d) {
                if (!f.closed[d])
                    continue;
                if (std::fabs(end[d] - f.lo[d]) <= f.H[d])
                    end[d] = f.hi[d];
                else if (std::fabs(end[d] - f.hi[d]) <= f.H[d])
                    end[d] = f.lo[d];
            }
            uv[static_cast<std::size_t>(k)] = {end[0], end[1]};
            if (int status = SurfPoint(f, end, S[static_cast<std::size_t>(k)].data()))
                return status;
            vid[static_cast<std::size_t>(k)] = i;
            ++k;
            continue;
        }
        // best_ holds the closest candidate, which is the one kept. last_ holds the latest, on
        // which the jump is judged. The start value 1e20 lets the first candidate in.
        double best_uv[2] = {prev[0], prev[1]}, best_S[3] = {Sprev[0], Sprev[1], Sprev[2]}, best = 1e20;
        double last_uv[2] = {prev[0], prev[1]}, last_S[3] = {Sprev[0], Sprev[1], Sprev[2]};
        auto take = [&](double cu, double cv, const double cS[3]) {
            last_uv[0] = cu, last_uv[1] = cv;
            std::memcpy(last_S, cS, sizeof last_S);
            const double d2 = Dist2(Pi, cS);
            if (d2 < best) {
                best = d2;
                best_uv[0] = cu, best_uv[1] = cv;
                std::memcpy(best_S, cS, sizeof best_S);
            }
        };
        // Near 1 when the surface points advance in the same direction as the curve's vertices.
        auto cos_of = [&](const double cS[3]) {
            double chord[3];
            Sub(cS, Sprev, chord);
            return mth_CosAngle(model_chord, chord, 3);
        };
        // With a point on trial the attempt that starts from it is skipped, since a wrong start
        // would only lead to its own neighbourhood.
        bool bad = pending != 0;
        if (!bad) {
            // First attempt, started from the previous uv.
            double cu = prev[0], cv = prev[1], cS[3] = {0.0, 0.0, 0.0};
            int status = 0;
            if (int code = gdx__ProjectPointNurbSurf(0, surface, Pi, prev[0], prev[1], 1, nu, nv, grid, &range, 8,
                                                     newton_tol, 4e-5, &cu, &cv, cS, &status))
                return code;
            take(cu, cv, cS);
            const double c = cos_of(cS);
            const double cand[2] = {cu, cv};
            // The local result is doubted if the projection reports a negative status, the foot is
            // far off, it lies at a pole side, or its chord turns more than about 26 degrees from
            // the model chord.
            bad = status < 0 || Dist2(Pi, cS) > far2 || (f.any_pole && on_pole_side(cand)) || c < 0.9;
            // A jump is questioned only when the directions differ measurably; a long step in
            // exactly the right direction is accepted.
            if (!bad && 1.0 - c > ptol)
                bad = jump_dir(prev, cand) != 0;
        }
        int jump = 0;
        if (bad) {
            // Second attempt, with a guess outside the range so that it does not depend on the
            // previous point.
            double cu = prev[0], cv = prev[1], cS[3] = {0.0, 0.0, 0.0};
            int status = 0;
            if (int code = gdx__ProjectPointNurbSurf(0, surface, Pi, f.lo[0] - 1.0, f.lo[1] - 1.0, 1, nu, nv, grid,
                                                     &range, 8, newton_tol, 4e-5, &cu, &cv, cS, &status))
                return code;
            take(cu, cv, cS);
            if (status < 0) {
                // Third attempt, in a box of a tenth of the width around the previous uv, clipped
                // to the range: 0.05 on 0 to 1 gives 0 to 0.15. It gets no grid and only copies of
                // the counts, so the shared ones stay as they are.
                gdx_SurfRange box;
                for (int d = 0; d < 2; ++d) {
                    box[2 * d] = std::max(f.lo[d], prev[d] - 0.1 * f.width[d]);
                    box[2 * d + 1] = std::min(f.hi[d], prev[d] + 0.1 * f.width[d]);
                }
                int ku = *nu, kv = *nv;
                if (int code = gdx__ProjectPointNurbSurf(0, surface, Pi, f.lo[0] - 1.0, f.lo[1] - 1.0, -1, &ku, &kv,
                                                         nullptr, &box, 8, newton_tol, 4e-5, &cu, &cv, cS, &status))
                    return code;
                take(cu, cv, cS);
            }
            if (1.0 - cos_of(last_S) > ptol)
                jump = jump_dir(prev, last_uv);
        }
        // Keeping.
        if (jump == 0 || pending == 0) {
            // A vertex that projects onto the previous point adds nothing and is dropped. Two
            // points on the same pole side count as equal too, whatever their other parameter,
            // because the side is one model point.
            const bool same = std::fabs(best_uv[0] - prev[0]) <= zero_tol && std::fabs(best_uv[1] - prev[1]) <= zero_tol;
            bool same_pole = false;
            for (int d = 0; d < 2 && f.any_pole; ++d) {
                if ((f.LoPole(d) && std::fabs(best_uv[d] - f.lo[d]) <= zero_tol && std::fabs(prev[d] - f.lo[d]) <= zero_tol) ||
                    (f.HiPole(d) && std::fabs(best_uv[d] - f.hi[d]) <= zero_tol && std::fabs(prev[d] - f.hi[d]) <= zero_tol))
                    same_pole = true;
            }
            if (same || same_pole) {
                pending = 0;
                continue;
            }
        }
        int slot = k;
        // The first jump is stored and put on trial. If the next vertex then jumps in the same
        // direction, it replaces the trial point; if it does not jump, it is added and the trial
        // ends. A jump in the other direction means no consistent path, and the run fails.
        if (jump != 0 && pending != 0) {
            if (jump != -pending)
                return GDX_BADDATA;
            slot = k - 1; // the point on trial is replaced
        }
        // While the run has not left its starting pole, further points on that side are dropped,
        // so that slot 1 is the first point away from it.
        if (slot == 1 && start_pole != 0) {
            const bool on_start = (start_pole == 2 || start_pole == 4) ? std::fabs(best_uv[0] - uv[0][0]) <= f.H[0]
                                                                       : std::fabs(best_uv[1] - uv[0][1]) <= f.H[1];
            if (on_start)
                continue;
        }
        uv[static_cast<std::size_t>(slot)] = {best_uv[0], best_uv[1]};
        std::memcpy(S[static_cast<std::size_t>(slot)].data(), best_S, sizeof best_S);
        vid[static_cast<std::size_t>(slot)] = i;
        // Zero ends the trial; otherwise the point just stored is on trial itself.
        pending = -jump;
        max_d2 = std::max(max_d2, best);
        k = slot + 1;
    }

    // 6. Pole passes.
    bool end_fixed = false;
    // Evaluates the surface again after changing uv, so that S keeps matching its slot.
    auto fix = [&](int flags, int slot, const double tangent[3], const double ref[2]) {
        double *p = uv[static_cast<std::size_t>(slot)].data();
        if (int status = gdx__ParmAtPoleFromDir(flags, 0, surface, &p[0], &p[1], tangent, ref[0], ref[1], poles))
            return status;
        return SurfPoint(f, p, S[static_cast<std::size_t>(slot)].data());
    };
    auto add_break = [&](int slot) {
        // False when the list is full; callers turn that into GDX_BADDATA.
        if (nbreaks >= kMaxBreaks)
            return false;
        breaks[nbreaks++] = slot;
        return true;
    };
    if (f.any_pole && k >= 2) {
        gdx__PoleFrame pf{};
        for (int d = 0; d < 2; ++d) {
            pf.lo[d] = f.lo[d], pf.hi[d] = f.hi[d], pf.period[d] = f.width[d], pf.tol[d] = f.H[d];
            pf.lo_side[d] = f.LoPole(d) ? 1 : 0, pf.hi_side[d] = f.HiPole(d) ? 1 : 0;
        }
        // Later tests compare with the pole bounds exactly, so a last point that is merely near a
        // side has to be put on it first. Its surface point is then evaluated again.
        gdx__SnapLastToPoleSide(pf, k, reinterpret_cast<double(*)[2]>(uv.data()));
        if (int status = SurfPoint(f, uv[static_cast<std::size_t>(k - 1)].data(), S[static_cast<std::size_t>(k - 1)].data()))
            return status;
        // True while the previous slot lies on a pole side or next to a passed pole, so that a row
        // of such slots makes one break and not several.
        bool prev_pole = start_pole != 0;
        for (int i = 1; i < k; ++i) {
            const double *ui = uv[static_cast<std::size_t>(i)].data(), *up = uv[static_cast<std::size_t>(i - 1)].data();
            int d = 0;
            if (ui[0] == f.lo[0] && f.pole[GDX_POLE_U_MIN])
                d = 4;
            if (ui[0] == f.hi[0] && f.pole[GDX_POLE_U_MAX])
                d = 2;
            if (ui[1] == f.lo[1] && f.pole[GDX_POLE_V_MIN])
                d = 1;
            if (ui[1] == f.hi[1] && f.pole[GDX_POLE_V_MAX])
                d = 3;
            const double *Pi = P[static_cast<std::size_t>(vid[static_cast<std::size_t>(i)])].data();
            const double *Pp = P[static_cast<std::size_t>(vid[static_cast<std::size_t>(i - 1)])].data();
            // The slot is off the poles, but the chord that leads to it may have passed over one
            // between two vertices. A jump along a pole side, close to that side, is the sign of
            // it.
            if (d == 0) {
                bool accepted = false;
                // dir: the direction of the jump; across it lie the pole sides tested.
                for (int dir = 0; dir < 2 && !accepted; ++dir) {
                    const int o = 1 - dir;
                    if (std::fabs(ui[dir] - up[dir]) < f.J[dir])
                        continue;
                    double X[3], side_value = 0.0;
                    bool candidate = false;
                    // Close means within half the jump limit: on 0 to 1, below 0.2 for a low pole
                    // and above 0.8 for a high one.
                    if (f.LoPole(o) && ui[o] < f.lo[o] + 0.5 * f.J[o])
                        candidate = true, side_value = f.lo[o];
                    if (f.HiPole(o) && ui[o] > f.hi[o] - 0.5 * f.J[o])
                        candidate = true, side_value = f.hi[o];
                    if (!candidate)
                        continue;
                    double at[2];
                    // On the pole side the parameter along it has no effect on the model point, so
                    // the slot's own value serves.
                    at[dir] = ui[dir], at[o] = side_value;
                    if (int status = SurfPoint(f, at, X))
                        return status;
                    const double *A = S[static_cast<std::size_t>(i - 1)].data(), *B = S[static_cast<std::size_t>(i)].data();
                    double foot[3], lt = -1.0;
                    // The pole's foot has to fall between the two surface points; beyond either
                    // end the chord did not pass it.
                    mth_ProjectPntLine(0, A, B, X, foot, &lt);
                    if (!(lt >= 0.0 && lt <= 1.0))
                        continue;
                    double fu = 0.0, fv = 0.0, fS[3] = {0.0, 0.0, 0.0};
                    int status = 0;
                    if (int code = gdx__ProjectPointNurbSurf(0, surface, foot, f.lo[0] - 1.0, f.lo[1] - 1.0, 1, nu, nv,
                                                             grid, &range, 8, newton_tol, 4e-5, &fu, &fv, fS, &status))
                        return code;
                    // A chord through the pole itself (collinear with it) passes it too.
                    if (mth_IsCoplanar(A, B, X, fS, tol) == 0)
                        continue;
                    accepted = true;
                    // Nothing follows the last slot, so it is moved onto the pole and ends the
                    // piece there.
                    if (i == k - 1) {
                        if (!add_break(i))
                            return GDX_BADDATA;
                        uv[static_cast<std::size_t>(i)][o] = side_value;
                        double tangent[3];
                        Sub(Pi, Pp, tangent);
                        if (int code = fix(0x10, i, tangent, uv[static_cast<std::size_t>(i - 1)].data()))
                            return code;
                        end_fixed = true;
                    } else {
                        // The piece ends at slot i - 1 and the next begins at slot i. Both move
                        // onto the pole side, one resolved by the direction into the pole and the
                        // other by the direction out of it.
                        if (!add_break(i - 1))
                            return GDX_BADDATA;
                        uv[static_cast<std::size_t>(i - 1)][o] = side_value;
                        uv[static_cast<std::size_t>(i)][o] = side_value;
                        double t_in[3], t_out[3];
                        Sub(X, Pp, t_in);
                        Sub(Pi, X, t_out);
                        // Copied because fix rewrites the slots that these references come from.
                        const double ref_a[2] = {uv[static_cast<std::size_t>(i - 1)][0], uv[static_cast<std::size_t>(i - 1)][1]};
                        const double ref_b[2] = {uv[static_cast<std::size_t>(i)][0], uv[static_cast<std::size_t>(i)][1]};
                        if (int code = fix(0x10, i - 1, t_in, ref_a))
                            return code;
                        if (int code = fix(0, i, t_out, ref_b))
                            return code;
                    }
                    prev_pole = true;
                }
                if (!accepted)
                    prev_pole = false;
                continue;
            }
            if (prev_pole)
                continue;
            prev_pole = true;
            double tangent[3];
            Sub(Pi, Pp, tangent);
            const double ref[2] = {up[0], up[1]};
            if (i == k - 1) {
                if (!add_break(i))
                    return GDX_BADDATA;
                if (int code = fix(0x10, i, tangent, ref))
                    return code;
                end_fixed = true;
                continue;
            }
            // A pole point inside the run is doubled: slot i ends one piece and its copy at i + 1
            // starts the next. The copy takes one spare slot, hence the test against cap.
            if (!add_break(i) || k >= cap)
                return GDX_BADDATA;
            if (int code = fix(0x10, i, tangent, ref))
                return code;
            // From the top down, so that no slot is overwritten before it has moved. With i = 2
            // and k = 5, slots 3 and 4 go to 4 and 5, slot 3 gets the copy, and k becomes 6.
            for (int j = k; j > i + 1; --j) {
                uv[static_cast<std::size_t>(j)] = uv[static_cast<std::size_t>(j - 1)];
                S[static_cast<std::size_t>(j)] = S[static_cast<std::size_t>(j - 1)];
                vid[static_cast<std::size_t>(j)] = vid[static_cast<std::size_t>(j - 1)];
            }
            uv[static_cast<std::size_t>(i + 1)] = uv[static_cast<std::size_t>(i)];
            S[static_cast<std::size_t>(i + 1)] = S[static_cast<std::size_t>(i)];
            vid[static_cast<std::size_t>(i + 1)] = vid[static_cast<std::size_t>(i)];
            ++k;
            double t_out[3];
            // Looked up through vid, because the copy has shifted the slots against the vertices.
            const int next_vertex = i + 2 < k ? vid[static_cast<std::size_t>(i + 2)] : vid[static_cast<std::size_t>(i + 1)];
            Sub(P[static_cast<std::size_t>(next_vertex)].data(), Pi, t_out);
            const double *ref_next = uv[static_cast<std::size_t>(std::min(i + 2, k - 1))].data();
            const double ref2[2] = {ref_next[0], ref_next[1]};
            if (int code = fix(0, i + 1, t_out, ref2))
                return code;
            ++i; // the copy starts the next piece
        }
    }

    // 7. The last point closes the break list.
    if (!end_fixed && !add_break(k - 1))
        return GDX_BADDATA;

    // 8. Pieces: straight in parameter space, or polylines.
    gdx__UVPolyList nodes;
    // Declared outside the loop because the seam split uses it as well: the limits of the last
    // piece of two or more points become its jump limits.
    double lim[2] = {10.0 * f.H[0], 10.0 * f.H[1]};
    const double fit_tol = 1000.0 * ptol;
    int first = 0;
    for (int b = 0; b < nbreaks; ++b) {
        // Breaks 3 and 7 give slots 0 to 3 and 4 to 7. A piece of one slot makes no node.
        const int last = breaks[b], count = last - first + 1;
        const int from = first;
        first = last + 1;
        if (count < 2)
            continue;
        // A copy, since the unwrapping changes the values and a polyline node needs them as they
        // were.
        std::vector<std::array<double, 2>> w(uv.begin() + from, uv.begin() + last + 1);
        int unwraps[2] = {0, 0};
        for (int j = 1; j < count; ++j)
            for (int d = 0; d < 2; ++d) {
                if (!f.closed[d])
                    continue;
                const double step = w[static_cast<std::size_t>(j)][d] - w[static_cast<std::size_t>(j - 1)][d];
                if (std::fabs(step) > f.J[d]) {
                    const double up = w[static_cast<std::size_t>(j)][d] + f.width[d];
                    const double down = w[static_cast<std::size_t>(j)][d] - f.width[d];
                    const double ref = w[static_cast<std::size_t>(j - 1)][d];
                    // Each point is compared with the already unwrapped one before it, so shifts
                    // add up along the piece. On 0 to 1 the values 0.9, 0.1, 0.5 become 0.9, 1.1,
                    // 1.5.
                    w[static_cast<std::size_t>(j)][d] = std::fabs(up - ref) < std::fabs(down - ref) ? up : down;
                    ++unwraps[d];
                }
            }
        double a[2] = {0.0, 0.0}, dir[2] = {0.0, 0.0};
        const bool fitted = mth_FitLine2D(2, &w[0][0], count, 2, fit_tol, a, dir) == 0;
        bool straight = fitted;
        if (fitted) {
            lim[0] = 10.0 * f.H[0], lim[1] = 10.0 * f.H[1];
            for (int d = 0; d < 2; ++d) {
                // True for a line that hardly moves in direction d and lies near one of its
                // bounds.
                const bool along = std::fabs(dir[d]) <= 10.0 * lim[d] &&
                                   (std::fabs(a[d] - f.lo[d]) <= 10.0 * lim[d] || std::fabs(a[d] - f.hi[d]) <= 10.0 * lim[d]);
                // The limit grows tenfold once at most, however many of the three conditions hold.
                // Mark 2 widens u and mark 1 widens v, the shorter direction in each case.
                if (unwraps[d] > 2 || *density == (d == 0 ? 2 : 1) || along)
                    lim[d] *= 10.0;
            }
            for (int j = 1; j < count && straight; ++j) {
                const double *pj = w[static_cast<std::size_t>(j)].data(), *pp = w[static_cast<std::size_t>(j - 1)].data();
                const double step[2] = {pj[0] - pp[0], pj[1] - pp[1]};
                // Steps longer than H must lie within about 75 degrees of the line, forwards or
                // backwards. Shorter ones are exempt, as their direction carries little meaning.
                if ((std::fabs(step[0]) > f.H[0] || std::fabs(step[1]) > f.H[1]) &&
                    !(std::fabs(mth_CosAngle(step, dir, 2)) > 0.26))
                    straight = false;
                double foot[2], lt = 0.0;
                mth_ProjectPntLine2D(0x2, a, dir, pj, foot, &lt);
                // Checked separately in u and v, because each direction has a limit scaled to its
                // own width.
                if (std::fabs(foot[0] - pj[0]) > lim[0] || std::fabs(foot[1] - pj[1]) > lim[1])
                    straight = false;
            }
        } else {
            lim[0] = 10.0 * f.H[0], lim[1] = 10.0 * f.H[1];
        }
        gdx_UVPolyNode *node = nullptr;
        if (straight) {
            // The unwrapped ends may lie outside the range; the seam split then cuts the line at
            // the bounds. A polyline keeps the raw values, where a seam shows as a jump.
            const double ends[2][2] = {{w[0][0], w[0][1]}, {w.back()[0], w.back()[1]}};
            node = UVNode(2, ends);
        } else {
            node = UVNode(count, reinterpret_cast<const double(*)[2]>(uv[static_cast<std::size_t>(from)].data()));
        }
        if (node == nullptr)
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        nodes.Append(node);
    }

    // 9. Seam splits.
    if (f.closed[0] || f.closed[1]) {
        gdx__SeamFrame sf{};
        for (int d = 0; d < 2; ++d) {
            sf.lo[d] = f.lo[d], sf.hi[d] = f.hi[d], sf.period[d] = f.width[d];
            sf.jump[d] = lim[d];
            sf.closed[d] = f.closed[d];
        }
        for (gdx_UVPolyNode *node = nodes.head; node != nullptr;) {
            gdx_UVPolyNode *next = node->next; // the nodes inserted by a split come before it
            // The two kinds need different splits: a straight node holds unwrapped ends and no
            // jump, a polyline has points on a bound or jumps between points.
            if (node->count == 2) {
                int events = 0;
                gdx_UVPolyNode *last = node;
                if (int status = gdx__SplitStraightRun(sf, node, &nodes.tail, &events, &last, nullptr))
                    return status;
            } else if (int status = SplitPolyAtSeam(f, node, &nodes.tail, poles)) {
                return status;
            }
            node = next;
        }
    }

    // 10. The deviation of the vertex projections.
    *max_dev = std::max(*max_dev, std::sqrt(max_d2));

    // 11. On a closed surface a polyline lying on one seam bound is reduced to its ends.
    if ((f.closed[0] || f.closed[1]) && nodes.head != nullptr && nodes.head->next != nullptr) {
        for (gdx_UVPolyNode *node = nodes.head; node != nullptr; node = node->next) {
            if (node->count <= 2)
                continue;
            for (int d = 0; d < 2; ++d) {
                if (!f.closed[d])
                    continue;
                // Exact comparison, so only runs that were set to the bound are reduced, not ones
                // that stay close to it.
                const double b0 = node->uv[d];
                if (b0 != f.lo[d] && b0 != f.hi[d])
                    continue;
                bool all = true;
                for (int j = 1; j < node->count && all; ++j)
                    all = node->uv[2 * j + d] == b0;
                if (all) {
                    // The last point takes the second place: with 5 points, entries 8 and 9 move
                    // to 2 and 3.
                    node->uv[2] = node->uv[2 * node->count - 2];
                    node->uv[3] = node->uv[2 * node->count - 1];
                    node->count = 2;
                    break;
                }
            }
        }
    }

    // 12. The carried start and the hand-over.
    if (nodes.tail != nullptr && t1 < curve->bounds[1]) {
        // Carried only when the curve goes on beyond t1. It is read after the seam splits, so the
        // next run starts on the side this one reached.
        start_uv[0] = nodes.tail->uv[2 * nodes.tail->count - 2];
        start_uv[1] = nodes.tail->uv[2 * nodes.tail->count - 1];
    }
    if (nodes.head != nullptr) {
        // Walks to the end of the caller's chain, so the nodes of earlier runs stay in front.
        gdx_UVPolyNode **end = list;
        while (*end != nullptr)
            end = &(*end)->next;
        *end = nodes.head;
        // The local list gives up the nodes, which now belong to the caller's chain.
        nodes.head = nodes.tail = nullptr;
    }
    return 0;
}
