// gdx__ApproxClosedSurfCmpEdgCrv - one boundary loop on a surface closed in u or v, as one chain on the doubled parameter interval across the seam, with its wrap flags.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_facet_private.h"
#include "mda_lock.h"
#include "mpm.h"
#include "mth.h"

namespace {

// What the loop reads of one edge curve.
struct Edge {
    db_ptr surface = MDA_NULL_PTR;
    db_ptr parm = MDA_NULL_PTR;
    int mod_pref = 0;
};

int ReadEdge(db_ptr edge_curve, Edge *e)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, edge_curve, &record))
        return status;
    const auto *ec = static_cast<const gdx_edge_curve *>(record);
    e->mod_pref = ec->mod_pref_flag != 0;
    if (ec->num_faces > 0 && ec->faces) {
        e->surface = ec->faces[0].surf;
        e->parm = ec->faces[0].parm;
    }
    return lock.Release(0);
}

// The member curves of a parameter curve: itself, or the curves of a composite.
int MembersOf(db_ptr parm, std::vector<db_ptr> *out)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, parm, &record))
        return status;
    try {
        if (gdx_RecordType(record) == GDX_COMP_CURVE) {
            const auto *cc = static_cast<const gdx_comp_curve *>(record);
            for (int k = 0; k < cc->num_of_curves; ++k)
                out->push_back(cc->curves[k]);
        } else {
            out->push_back(parm);
        }
    } catch (...) {
        return lock.Release(mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL));
    }
    return lock.Release(0);
}

// The kept parameter points of the loop and what ParmPoints needs of them.
struct Kept {
    std::vector<double> uv; // (u, v) pairs
    std::vector<double> t;
    std::vector<int> ends;
    std::vector<db_ptr> curves;
    int size() const { return static_cast<int>(t.size()); }
    double &U(int k, int c) { return uv[2 * static_cast<size_t>(k) + c]; }
};

// Whether (qa, qb) in one closed direction lie within s of the two sides of the seam.
bool AcrossSeam(double q, double x, double s) { return (q <= s && 1.0 - x <= s) || (1.0 - q <= s && x <= s); }

// Approximates every member of the loop in a nested workspace and keeps its parameter
// points (normalised, snapped, repeats dropped).
int CollectPoints(const gdx_comp_edge_curve *cec, db_ptr surface, const int closed[2], double *s, Kept *kept)
{
    gdx__NestedWorkspace nested;
    if (const int status = nested.Open())
        return status;
    gdx_ApproxWorkspace *nws = gdx_ApproxWorkspaceStack;
    if (const int status = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
        return status;
    gdx_SurfRange range;
    if (const int status = gdx_GetSurfaceRange(0, surface, range))
        return status;
    if (nws->method == GDX_TOLERANCE ||
        (nws->method == GDX_NUM_OF_POINTS_PER_SEG && nws->tolerance > gdx_Tolerances->ZERO_TOL)) {
        *s = 0.1;
        gdx__SurfParmStepForDist(GDX_FACET_STEP_PARM_UNITS, surface, nws->tolerance, s);
        nws->tolerance = *s;
        nws->tolerance_sq = *s * *s;
    }
    try {
        for (int e = 0; e < cec->num_of_edge_curves; ++e) {
            Edge edge;
            if (const int status = ReadEdge(cec->surf_curves[e].edge_curve, &edge))
                return status;
            if (edge.parm == MDA_NULL_PTR)
                return mpm_IssueMessage(0, GDX_EC_MISSING_PARM, MPM_ERROR);
            std::vector<db_ptr> members;
            if (const int status = MembersOf(edge.parm, &members))
                return status;
            for (const db_ptr member : members) {
                nws->num_points = 0;
                nws->num_chains = 0;
                nws->chain_start = 0;
                if (const int status = gdx__ApproxCurveEntity(0, member))
                    return status;
                const bool first_member = kept->curves.empty();
                kept->curves.push_back(member);
                for (int k = 0; k < nws->num_points; ++k) {
                    const double u = gdx__NormaliseParm(nws->points[k][0], range[0], range[1]);
                    const double v = gdx__NormaliseParm(nws->points[k][1], range[2], range[3]);
                    const int n = kept->size();
                    if (k == 0 && !first_member) {
                        // A member's first point repeats the last one kept, unless it
                        // lies across the seam from it.
                        const bool across = n > 0 && ((closed[0] && AcrossSeam(kept->U(n - 1, 0), u, *s)) ||
                                                      (closed[1] && AcrossSeam(kept->U(n - 1, 1), v, *s)));
                        if (!across)
                            continue;
                    } else if (n > 0 && k > 0) {
                        const double q[2] = {u, v};
                        if (mth_FirstDiff(2, &kept->uv[2 * static_cast<size_t>(n - 1)], q) < 0)
                            continue;
                    }
                    kept->uv.push_back(u);
                    kept->uv.push_back(v);
                    kept->t.push_back(k == 0 && !first_member ? 0.0 : nws->parms[k][0]);
                }
                kept->ends.push_back(kept->size());
            }
        }
    } catch (...) {
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    return 0;
}

// Unwraps the kept points at the member junctions that cross the seam (the first point
// of a member kept across the seam from its predecessor).
void UnwrapJunctions(Kept &kept, const int closed[2], double s)
{
    const int n = kept.size();
    for (int j = 1; j <= n - 2; ++j) {
        if (kept.t[j] != 0.0)
            continue;
        for (int c = 0; c < 2; ++c) {
            if (!closed[c])
                continue;
            const int o = 1 - c;
            const double pc = kept.U(j - 1, c), qc = kept.U(j, c);
            if (!AcrossSeam(pc, qc, s) || !(std::fabs(kept.U(j, o) - kept.U(j - 1, o)) < s))
                continue;
            if (pc > s && qc < s) {
                // From the far side of the seam forward: the run after it is lifted.
                for (int k = j; k < n; ++k) {
                    kept.U(k, c) += 1.0;
                    if (k > j && (k == n - 1 || (kept.U(k, c) == 1.0 && kept.U(k + 1, c) > 0.5)))
                        break;
                }
            } else if (pc <= s && qc > s) {
                // From the near side: the run before it is lifted.
                for (int k = j - 1; k >= 0; --k) {
                    if (kept.U(k, c) > 1.0)
                        break;
                    kept.U(k, c) += 1.0;
                    if (k != j - 1 && kept.U(k, c) == 2.0)
                        break;
                }
            }
        }
    }
}

// The loop's own points in the workspace, with the moves the clean-up steps need.
struct Loop {
    gdx_ApproxWorkspace *ws;
    int first;
    int Last() const { return ws->num_points - 1; }
    int Count() const { return ws->num_points - first; }
    double &B(int k, int c) { return ws->parms[k][c]; }
    // Room for one more point (the arrays may move).
    int Room() { return gdx__ApproxEnsureCapacity(0, 1); }
    // A copy of point k inserted right after it.
    void Duplicate(int k)
    {
        const size_t moved = static_cast<size_t>(ws->num_points - k);
        std::memmove(ws->points[k + 1], ws->points[k], moved * sizeof ws->points[0]);
        std::memmove(ws->parms[k + 1], ws->parms[k], moved * sizeof ws->parms[0]);
        ++ws->num_points;
    }
    void Remove(int k)
    {
        const size_t moved = static_cast<size_t>(ws->num_points - k - 1);
        std::memmove(ws->points[k], ws->points[k + 1], moved * sizeof ws->points[0]);
        std::memmove(ws->parms[k], ws->parms[k + 1], moved * sizeof ws->parms[0]);
        --ws->num_points;
    }
    void CopyPoint(int to, int from)
    {
        std::memcpy(ws->points[to], ws->points[from], sizeof ws->points[0]);
        std::memcpy(ws->parms[to], ws->parms[from], sizeof ws->parms[0]);
    }
    void Append(int from)
    {
        CopyPoint(ws->num_points, from);
        ++ws->num_points;
    }
    // Reorders the points first .. last into the given order of old indices.
    int Reorder(const std::vector<int> &order)
    {
        try {
            std::vector<double> p, q;
            for (const int k : order) {
                p.insert(p.end(), ws->points[k], ws->points[k] + 3);
                q.insert(q.end(), ws->parms[k], ws->parms[k] + 2);
            }
            const int n = static_cast<int>(order.size());
            if (first + n > ws->num_points)
                if (const int status = gdx__ApproxEnsureCapacity(0, first + n - ws->num_points))
                    return status;
            std::memcpy(ws->points[first], p.data(), p.size() * sizeof(double));
            std::memcpy(ws->parms[first], q.data(), q.size() * sizeof(double));
            ws->num_points = first + n;
        } catch (...) {
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        }
        return 0;
    }
    double UvDist(int a, int b) const { return mth_Distance(2, ws->parms[a], ws->parms[b]); }
};

// The seam crossings of a closed loop in direction c: its points exactly on the seam
// between neighbours on either side, and a start on the seam that the loop's end returns
// to from the other side.
int CountCrossings(Loop &L, int c)
{
    const int f = L.first, l = L.Last();
    if (l - f < 2)
        return 0;
    int h = 0;
    for (int k = f; k <= l; ++k) {
        const double x = L.B(k, c);
        if (x != 0.0 && x != 1.0)
            continue;
        const double prev = k == f ? L.B(l - 1, c) : L.B(k - 1, c);
        const double next = k == l ? L.B(f + 1, c) : L.B(k + 1, c);
        if ((prev < x && x < next) || (prev > x && x > next))
            ++h;
    }
    if (L.B(f, c) == 1.0) {
        int p = l - 1;
        while (p > f && L.B(p, c) == 1.0)
            --p;
        const double s2 = L.B(f + 1, c), sp = L.B(p, c);
        if (L.B(p + 1, c) == 1.0 && ((s2 < 1.0 && sp > 1.0) || (s2 > 1.0 && sp < 1.0)))
            ++h;
    }
    return h;
}

// A loop that crosses the seam in direction c once: rotated to begin at its seam point,
// lifted onto one period of the doubled interval, with a seam jump.
int RotateSingleCrossing(Loop &L, int c, int *wrap)
{
    if (const int status = L.Room())
        return status;
    const int f = L.first, l = L.Last();
    int i = f;
    while (i <= l && L.B(i, c) != 0.0 && L.B(i, c) != 1.0)
        ++i;
    if (i > l || i == l)
        return 0;
    const double prev = i == f ? L.B(l - 1, c) : L.B(i - 1, c), next = L.B(i + 1, c);
    if (prev > 1.0 && next < 1.0) {
        for (int k = i; k <= l; ++k)
            L.B(k, c) += 1.0;
    } else if (prev < 1.0 && next > 1.0) {
        for (int k = f; k <= i; ++k)
            L.B(k, c) += 1.0;
    } else if (prev < 1.0) {
        for (int k = f; k <= l; ++k)
            L.B(k, c) += 1.0;
    }
    const int m2 = l - i + 1;
    const bool downward = (m2 <= 2 && L.B(f + 1, c) < L.B(f, c)) || (m2 > 2 && L.B(i + 2, c) < L.B(i + 1, c));
    std::vector<int> order;
    try {
        if (downward)
            order.push_back(i);
        for (int k = i; k <= l; ++k)
            order.push_back(k);
        for (int k = f + 1; k <= i; ++k)
            order.push_back(k);
    } catch (...) {
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    if (const int status = L.Reorder(order))
        return status;
    const int nf = L.first;
    if (downward) {
        if (L.B(nf, c) == 1.0)
            L.B(nf + 1, c) = 2.0;
        else
            L.B(nf, c) = 1.0;
    } else {
        if (L.B(nf, c) == 1.0)
            L.B(L.Last(), c) = 2.0;
        else
            L.B(nf, c) = 1.0;
        if (const int status = L.Room())
            return status;
        L.Append(nf);
    }
    L.B(L.Last(), c) = L.B(nf, c);
    *wrap = 1;
    return 0;
}

// The loop's clean-up: closing (parameter route only), seam crossings and rotations, seam
// pairs at the ends, the box rules, ends on the two sides of the seam and seam jumps that
// belong to no wrap.
int CleanUp(Loop &L, const gdx_comp_edge_curve *cec, const int closed[2], double s, bool parm_route, int *wrap[2])
{
    gdx_ApproxWorkspace *ws = L.ws;
    const double zero = gdx_Tolerances->ZERO_TOL, it = gdx_Tolerances->INTERSECT_TOL;
    bool ran_closing = false;
    int H = 0;
    if (parm_route && L.Count() > 0 &&
        mth_DistanceSq(3, ws->points[L.first], ws->points[L.Last()]) <= gdx_Tolerances->MODEL_SPACE_PNT_TOL) {
        ran_closing = true;
        const double d = L.UvDist(L.first, L.Last());
        if (zero < d && d < 1.0 - it) {
            if (const int status = L.Room())
                return status;
            L.Append(L.first);
        }
        for (int c = 0; c < 2; ++c) {
            if (!closed[c] || *wrap[c])
                continue;
            H = CountCrossings(L, c);
            const int f = L.first;
            if (H > 1 && 1.0 - std::fabs(L.B(f, c) - L.B(L.Last(), c)) <= zero) {
                int k = f;
                while (k <= L.Last() && L.B(k, c) != 1.0)
                    ++k;
                if (k == f) {
                } else if (k + 2 < ws->num_points && L.B(k - 1, c) < 1.0 && 1.0 < L.B(k + 1, c)) {
                    if (const int status = L.Room())
                        return status;
                    *wrap[c] = 1;
                    for (int j = f; j < k; ++j)
                        L.B(j, c) += 1.0;
                    L.Duplicate(k);
                    L.B(k, c) += 1.0;
                } else {
                    for (int j = f; j < k && j <= L.Last(); ++j)
                        L.B(j, c) += 1.0;
                }
            } else if (H == 1) {
                if (const int status = RotateSingleCrossing(L, c, wrap[c]))
                    return status;
            }
        }
    }

    // Seam pairs at the ends.
    if ((*wrap[0] || *wrap[1]) && L.Count() > 2) {
        for (int c = 0; c < 2; ++c) {
            if (!*wrap[c])
                continue;
            const int f = L.first, l = L.Last();
            if (L.B(f, c) == 2.0 && L.B(f + 1, c) == 1.0 && L.B(f + 2, c) > 1.0) {
                int k = l - 1;
                while (k > f && !(L.B(k, c) <= 1.0))
                    --k;
                for (int j = k; j <= l; ++j)
                    L.B(j, c) -= 1.0;
                L.B(f, c) -= 1.0;
                std::vector<int> order;
                try {
                    order.push_back(f);
                    for (int j = k; j <= l - 1; ++j)
                        order.push_back(j);
                    for (int j = f + 1; j < k; ++j)
                        order.push_back(j);
                    order.push_back(l);
                } catch (...) {
                    return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
                }
                if (const int status = L.Reorder(order))
                    return status;
                L.CopyPoint(L.first, L.first + 1);
                L.CopyPoint(L.Last(), L.first + 1);
                const double end = L.B(L.first, c) == 1.0 ? 1.0 : 0.0;
                L.B(L.first, c) = end;
                L.B(L.Last(), c) = end;
            } else if (L.B(l, c) == 2.0 && L.B(l - 1, c) == 1.0 && L.B(l - 2, c) > 1.0) {
                int k = f + 1;
                while (k <= l && !(L.B(k, c) <= 1.0))
                    ++k;
                for (int j = f; j <= std::min(k, l); ++j)
                    L.B(j, c) -= 1.0;
                L.B(l, c) -= 1.0;
            }
        }
        // Box rules.
        for (int c = 0; c < 2; ++c) {
            if (!*wrap[c])
                continue;
            const int o = 1 - c, n = L.Count();
            double lo[2], hi[2];
            mth_UpdateBox(0, 2, n, ws->parms[L.first], lo, hi);
            if (lo[c] >= 1.0 && hi[c] <= 2.0) {
                bool pair = false;
                for (int k = L.first + 1; k <= L.Last() && !pair; ++k)
                    pair = L.B(k, c) == 2.0 && L.B(k - 1, c) == 2.0;
                if (pair) {
                    for (int k = L.first; k <= L.Last(); ++k)
                        L.B(k, c) -= 1.0;
                    for (int m = L.first + 1; m <= L.Last(); ++m) {
                        if (std::fabs(L.B(m, o) - L.B(m - 1, o)) <= s &&
                            1.0 - std::fabs(L.B(m, c) - L.B(m - 1, c)) <= s) {
                            if (L.B(m, c) == 1.0)
                                L.B(m, c) = 0.0;
                            else
                                L.B(m - 1, c) = 0.0;
                        }
                    }
                    mth_UpdateBox(0, 2, n, ws->parms[L.first], lo, hi);
                    if (hi[o] - lo[o] > s)
                        *wrap[c] = 0;
                }
            } else if (lo[c] <= 1.0 && hi[c] <= 1.0) {
                *wrap[c] = 0;
            }
        }
    }

    // Final closing. Ends one period apart in a closed direction are one model point on
    // the two sides of the seam: such a loop runs around the surface (below) and is not
    // closed back over itself.
    bool period_apart = false;
    for (int c = 0; c < 2 && L.Count() > 1; ++c)
        period_apart = period_apart || (closed[c] && 1.0 - std::fabs(L.B(L.first, c) - L.B(L.Last(), c)) <= s &&
                                        std::fabs(L.B(L.first, 1 - c) - L.B(L.Last(), 1 - c)) <= s);
    if (ran_closing && !period_apart && L.Count() > 0 && L.UvDist(L.first, L.Last()) > s && H == 0) {
        if (const int status = L.Room())
            return status;
        L.Append(L.first);
        *wrap[0] = *wrap[1] = 0;
    }

    // Closed loops whose ends lie on the two sides of the seam.
    for (int c = 0; c < 2; ++c) {
        const int o = 1 - c;
        if (!closed[c] || *wrap[c] || !cec->closed || L.Count() < 2)
            continue;
        const int f = L.first, l = L.Last();
        if (!(1.0 - std::fabs(L.B(f, c) - L.B(l, c)) <= s && std::fabs(L.B(f, o) - L.B(l, o)) <= s))
            continue;
        if (const int status = L.Room())
            return status;
        *wrap[c] = 1;
        if (1.0 - L.B(f, c) > s) {
            int k = f;
            for (; k <= l; ++k) {
                L.B(k, c) += 1.0;
                if (L.B(k, c) >= 2.0)
                    break;
            }
            if (k <= l) {
                L.Duplicate(k);
                L.B(k + 1, c) -= 1.0;
            }
        } else {
            int k = l;
            for (; k >= f; --k) {
                L.B(k, c) += 1.0;
                if (L.B(k, c) >= 2.0)
                    break;
            }
            if (k >= f) {
                L.Duplicate(k);
                L.B(k, c) -= 1.0;
            }
        }
    }

    // Spurious seam jumps of a loop that runs around nothing.
    if (!*wrap[0] && !*wrap[1] && L.Count() > 0) {
        double lo[2], hi[2];
        mth_UpdateBox(0, 2, L.Count(), ws->parms[L.first], lo, hi);
        for (int c = 0; c < 2; ++c) {
            if (!(hi[c] >= 2.0))
                continue;
            int j = L.first;
            while (j <= L.Last() && L.B(j, c) != 2.0)
                ++j;
            if (j > L.Last())
                continue;
            int k = j + 1;
            while (k <= L.Last()) {
                if (L.B(k, c) < 2.0 && L.B(k - 1, c) == 2.0 &&
                    (L.B(k, c) == 1.0 || (k - 2 >= L.first && L.B(k - 2, c) < 2.0))) {
                    int e = k + 1;
                    while (e <= L.Last() && L.B(e, c) != 2.0) {
                        L.B(e, c) += 1.0;
                        ++e;
                    }
                    L.Remove(k);
                    k = e - 1 + 2;
                } else {
                    ++k;
                }
            }
        }
    }
    return 0;
}

// Every point of the loop on a collapsed side gets the one model point of that pole
// (the side's point at its start), so that the pole is one point and not several a
// rounding error apart.
int OnePointPerPole(Loop &L, db_ptr surface)
{
    int poles = 0;
    if (const int status = gdx_GetSurfacePoles(0, surface, &poles))
        return status;
    if (poles == 0)
        return 0;
    struct Side {
        int bit, slot;
        double value, at[2];
    };
    const Side sides[4] = {{GDX_POLE_V0, 1, 0.0, {0.0, 0.0}},
                           {GDX_POLE_U1, 0, 1.0, {1.0, 0.0}},
                           {GDX_POLE_V1, 1, 1.0, {0.0, 1.0}},
                           {GDX_POLE_U0, 0, 0.0, {0.0, 0.0}}};
    for (const Side &side : sides) {
        if (!(poles & side.bit))
            continue;
        bool have = false;
        double pole[3];
        for (int k = L.first; k <= L.Last(); ++k) {
            if (L.B(k, side.slot) != side.value)
                continue;
            if (!have) {
                if (const int status = gdx_EvalSurfPoint(GDX_NORMALISED, surface, side.at[0], side.at[1], pole))
                    return status;
                have = true;
            }
            std::memcpy(L.ws->points[k], pole, sizeof pole);
        }
    }
    return 0;
}

// A loop running around the surface that begins with its seam jump (1.0, then 2.0 at the
// same model point) and runs down to 1.0 again is turned by one point to begin on the
// side it leaves from: 2.0 down to 1.0 and the jump back to 2.0. The boundary pass joins
// a seam loop to the one before it along the seam line of the side it begins on.
void BeginOnTheSideLeft(Loop &L, const int closed[2], int *wrap[2])
{
    gdx_ApproxWorkspace *ws = L.ws;
    for (int c = 0; c < 2; ++c) {
        const int f = L.first, l = L.Last();
        if (!closed[c] || !*wrap[c] || l - f < 3)
            continue;
        if (!(L.B(f, c) == 1.0 && L.B(f + 1, c) == 2.0 && L.B(l, c) == 1.0 && L.B(f, 1 - c) == L.B(f + 1, 1 - c) &&
              mth_Distance(3, ws->points[f], ws->points[f + 1]) <= gdx_Tolerances->ZERO_TOL))
            continue;
        L.Remove(f);
        L.Append(f);
        return;
    }
}

} // namespace

int gdx__ApproxClosedSurfCmpEdgCrv(int /*flags*/, const gdx_comp_edge_curve *cec, int *u_wrap, int *v_wrap,
                                   double *max_deviation)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    *max_deviation = 0.0;
    if (cec == nullptr || cec->num_of_edge_curves <= 0 || cec->surf_curves == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    double s = gdx_Tolerances->PARM_SPACE_PNT_TOL;

    Edge first;
    if (const int status = ReadEdge(cec->surf_curves[0].edge_curve, &first))
        return status;
    if (first.surface == MDA_NULL_PTR)
        return mpm_IssueMessage(0, GDX_EC_MISSING_PARM, MPM_ERROR);
    const db_ptr surface = first.surface;
    int closed[2] = {0, 0};
    if (const int status = gdx_IsSurfaceClosed(0, surface, &closed[0], &closed[1]))
        return status;
    const int32_t aux = ws->aux_flag;
    gdx_SetApproxAuxFlag(0);
    const int32_t chains = ws->num_chains;
    const int start = ws->num_points;

    const bool follow_model = ws->settings == nullptr || ws->settings->edge_curve_flag != 0;
    const bool model_route = (first.mod_pref && follow_model) || first.parm == MDA_NULL_PTR;
    int status = 0;
    if (model_route) {
        if (!ws->parms && (status = gdx__AllocApproxUV()) != 0)
            return status;
        status = gdx__ApproxProjSurfLoopCurve(0, surface, cec, u_wrap, v_wrap, max_deviation);
        if (status) {
            ws->aux_flag = aux;
            return status;
        }
    } else {
        Kept kept;
        status = CollectPoints(cec, surface, closed, &s, &kept);
        if (status == 0 && kept.size() > 0) {
            if (closed[0] || closed[1])
                UnwrapJunctions(kept, closed, s);
            status = gdx__ApproxParmPointsOnClosedSurf(
                GDX_NORMALISED, surface, reinterpret_cast<double(*)[2]>(kept.uv.data()), kept.ends.data(),
                kept.curves.data(), kept.t.data(), kept.size(), u_wrap, v_wrap);
        }
        if (status) {
            ws->aux_flag = aux;
            return status;
        }
    }
    ws->num_chains = chains;
    ws->chain_start = start;

    Loop L{ws, start};
    int *wrap[2] = {u_wrap, v_wrap};
    status = CleanUp(L, cec, closed, s, !model_route, wrap);
    if (status == 0) {
        BeginOnTheSideLeft(L, closed, wrap);
        status = OnePointPerPole(L, surface);
    }
    ws->aux_flag = aux;
    ws->num_chains = chains;
    ws->chain_start = start;
    return status;
}
