// gdx__FacetLineLoopIntersect - where a grid line crosses the boundary polygons.
#include <cmath>
#include <cstdint>
#include <vector>

#include "gdx_facet_private.h"
#include "gdx_private.h"
#include "mpm.h"
#include "mth.h"

namespace {

// Zero counts as positive, so a walk that finds no differing u (difference 0) is read as lying on
// the higher-u side.
int sign_of(double x) { return x >= 0.0 ? 1 : -1; }

// The caller's hit arrays, grown by doubling.
struct HitArrays {
    int *capacity;
    int *count;
    gdx_FacetHit **hits;
    int **loops;
    // Set only for more than one loop; with a single loop the loop array is neither grown nor
    // written.
    bool with_loops;
    int initial;

    // Stores one hit, growing the arrays first when they are full or unallocated. With three loops
    // and capacity 0 the first growth gives 6 entries, the next 12.
    int append(double s, double kind, int loop)
    {
        if (*count >= *capacity || !*hits || (with_loops && !*loops)) {
            int64_t grown = *capacity > 0 ? 2 * static_cast<int64_t>(*capacity) : initial;
            if (grown <= *count)
                grown = int64_t{*count} + 1;
            // Bounds the byte size of the hit array to the 32-bit range, which also keeps the
            // later cast of grown to int lossless.
            if (grown > INT32_MAX / static_cast<int64_t>(sizeof(gdx_FacetHit)))
                return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
            void *h = gdx__HeapRealloc(*hits, static_cast<std::size_t>(grown) * sizeof(gdx_FacetHit));
            if (!h)
                return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
            *hits = static_cast<gdx_FacetHit *>(h);
            // The hit pointer is already updated here, so if this second reallocation fails the
            // caller still holds a valid block, and the capacity keeps its old, smaller value.
            if (with_loops) {
                void *l = gdx__HeapRealloc(*loops, static_cast<std::size_t>(grown) * sizeof(int));
                if (!l)
                    return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
                *loops = static_cast<int *>(l);
            }
            *capacity = static_cast<int>(grown);
        }
        (*hits)[*count] = {s, kind};
        if (with_loops)
            (*loops)[*count] = loop;
        ++*count;
        return 0;
    }
};

} // namespace

// Intersects the segment with each polygon edge and stores the position s along the segment, in
// loop and edge order, not sorted by s. An ordinary crossing keeps kind -1. Where the boundary
// touches the line or runs along it, the neighbouring points decide whether the vertex gets one
// hit or two, and kind may become 0 or 1. The side tests compare u alone, so they fit a line of
// constant u. A nonzero return leaves the hits stored so far in place.
int gdx__FacetLineLoopIntersect(const double segment[4], int nloops, const int counts[], const double uv[],
                                int *capacity, int *nhits, gdx_FacetHit **hits, int **loop_numbers)
{
    const double zero = gdx_Tolerances->ZERO_TOL;
    const double itol = gdx_Tolerances->INTERSECT_TOL;
    *nhits = 0;
    HitArrays out{capacity, nhits, hits, loop_numbers, nloops > 1, nloops > 0 ? 2 * nloops : 2};
    // Per hit of this call: the boundary point at which it lies (-1 inside an edge).
    std::vector<int> at_point;

    const double Du = segment[2] - segment[0], Dv = segment[3] - segment[1];
    int first = 0;
    // The step adds the full count, closing point included, and also runs for loops skipped as too
    // small, so first stays aligned with uv.
    for (int loop = 0; loop < nloops; first += counts[loop], ++loop) {
        const int c = counts[loop];
        const int n = c - 1; // distinct points first .. first + n - 1
        if (n < 2)
            continue;
        const double *P = uv;
        auto U = [&](int i) { return P[2 * static_cast<std::ptrdiff_t>(i)]; };
        auto V = [&](int i) { return P[2 * static_cast<std::ptrdiff_t>(i) + 1]; };
        // Wraps within the distinct points, so the repeated closing point is never visited as a
        // neighbour.
        auto next = [&](int i) { return i == first + n - 1 ? first : i + 1; };
        auto prev = [&](int i) { return i == first ? first + n - 1 : i - 1; };
        auto same = [&](int a, int b) {
            return a == b || (std::fabs(U(a) - U(b)) <= itol && std::fabs(V(a) - V(b)) <= itol);
        };
        // Cross product with the segment direction; it is not normalised, so the tolerance applies
        // to a value that scales with both lengths.
        auto along = [&](int a, int b) { return std::fabs((U(b) - U(a)) * Dv - (V(b) - V(a)) * Du) <= zero; };
        // The nearest point from i on (step next or prev) whose u differs from u_i by more
        // than ZERO_TOL; i itself when there is none.
        auto walk_off_u = [&](int i, bool forward) {
            int k = i;
            for (int steps = 0; steps < n; ++steps) {
                k = forward ? next(k) : prev(k);
                if (std::fabs(U(k) - U(i)) > zero)
                    return k;
            }
            return i;
        };
        // The first point from i on not within INTERSECT_TOL of it in both u and v.
        auto walk_off_point = [&](int i, bool forward) {
            int k = i;
            for (int steps = 0; steps < n; ++steps) {
                k = forward ? next(k) : prev(k);
                if (!same(k, i))
                    return k;
            }
            return i;
        };

        for (int e = 0; e < n; ++e) {
            const int A = first + e;
            const int B = next(A);
            const double Eu = U(B) - U(A), Ev = V(B) - V(A);
            const double Wu = U(A) - segment[0], Wv = V(A) - segment[1];
            const double det = Eu * Dv - Ev * Du;
            // Edges parallel to the line, and those of zero length, give no hit; a run along the
            // line is recorded by the edges that enter and leave it.
            if (std::fabs(det) <= zero)
                continue;
            // Solves A + t*E = start + s*D. For the segment (2,0)-(2,4) and the edge (1,1)-(3,1),
            // det is 8, s = 2/8 = 0.25 and t = 4/8 = 0.5.
            const double s = (Eu * Wv - Ev * Wu) / det;
            const double t = (Du * Wv - Dv * Wu) / det;
            // The slack keeps rounding from losing a vertex between its two edges. Both edges may
            // then report it, which the duplicate test below sorts out.
            if (!(s >= -zero && s <= 1.0 + zero && t >= -zero && t <= 1.0 + zero))
                continue;
            const bool at_start = std::fabs(t) < itol;
            const bool at_end = std::fabs(1.0 - t) <= itol;
            const int vertex = at_start ? A : (at_end ? B : -1);

            // Earlier hits of this passage: hits of this loop at the same boundary point.
            int dups = 0, dup = -1;
            if (vertex >= 0)
                for (int h = 0; h < *nhits; ++h)
                    if (at_point[h] >= 0 && std::fabs((*hits)[h].s - s) <= itol &&
                        (nloops == 1 || (*loop_numbers)[h] == loop) && same(at_point[h], vertex)) {
                        ++dups;
                        dup = h;
                    }
            if (dups >= 2)
                continue;
            int q_off = -1, r_off = -1; // the points of the duplicate test
            if (dups == 1) {
                if (at_start) {
                    q_off = walk_off_u(A, false);
                    // With the line at u = 2, neighbours at u = 1 and u = 3 give opposite signs:
                    // one crossing, so this second hit is dropped. Neighbours both at u = 1 only
                    // touch the line, and the second hit stays.
                    if (sign_of(U(q_off) - U(A)) != sign_of(U(B) - U(A)))
                        continue; // the boundary crosses the line at A
                } else {
                    r_off = walk_off_u(B, true);
                    if (sign_of(U(B) - U(r_off)) != sign_of(U(B) - U(A)))
                        continue; // the boundary crosses the line at B
                }
            }
            // An index rather than a pointer, because a later append may move the array.
            const int here = *nhits;
            if (const int status = out.append(s, -1.0, loop))
                return status;
            // Each append is paired with one push here, since at_point is indexed by hit number.
            at_point.push_back(vertex);
            const bool kept_dup = dups == 1;

            if (at_end) {
                const int R = walk_off_point(B, true);
                // The boundary continues along the line after B, so the side it finally leaves to
                // must be found beyond the run.
                if (R != B && along(B, R)) {
                    int pred = R, N = next(R);
                    // The step limit ends the walk when no later point leaves this u.
                    for (int steps = 0; steps < n && std::fabs(U(N) - U(pred)) <= zero; ++steps) {
                        pred = N;
                        N = next(N);
                    }
                    const double delta = U(N) - U(pred);
                    const int s1 = sign_of(U(A) - U(B)), s2 = sign_of(delta);
                    // A run lying wholly inside the segment yields two hits at each end if it
                    // returns to the side it came from, four in all, but three if it crosses. From
                    // (1,0) via (2,0) and (2,3) to (1,3), both signs are -1, so B gets a second
                    // hit of kind 1, the run going to higher v.
                    if (s1 == s2 || (V(R) > V(B) && delta < zero) || (V(R) < V(B) && U(A) - U(B) < zero)) {
                        const double kind = s1 == s2 ? (V(R) <= V(B) ? 0.0 : 1.0) : (delta >= zero ? 0.0 : 1.0);
                        if (const int status = out.append(s, kind, loop))
                            return status;
                        at_point.push_back(vertex);
                    } else {
                        (*hits)[here].kind = V(R) <= V(B) ? 0.0 : 1.0;
                    }
                } else if (kept_dup) {
                    if (r_off < 0)
                        r_off = walk_off_u(B, true);
                    double kind = (*hits)[here].kind;
                    if (loop == 0) {
                        const int Pp = prev(A);
                        if (U(A) > U(B) && U(Pp) < U(A) && V(Pp) < V(A))
                            kind = 1.0;
                    } else {
                        const double tri[6] = {U(A), V(A), U(B), V(B), U(r_off), V(r_off)};
                        // For later loops the kind follows from the turn at the touching vertex,
                        // taken from the sign of the triangle area, together with the side on
                        // which the neighbours lie.
                        kind = sign_of(mth_PolygonArea(3, 2, tri)) == sign_of(U(B) - U(r_off)) ? 1.0 : 0.0;
                    }
                    (*hits)[here].kind = kind;
                    (*hits)[dup].kind = kind;
                }
            } else if (at_start) {
                // Mirror of the case above: this edge leaves the vertex, so the run is searched
                // backwards from A. Kind still follows the boundary's own direction, which is why
                // a Q above A gives 0.
                const int Q = walk_off_point(A, false);
                if (Q != A && along(Q, A)) {
                    int succ = Q, M = prev(Q);
                    for (int steps = 0; steps < n && std::fabs(U(M) - U(succ)) <= zero; ++steps) {
                        succ = M;
                        M = prev(M);
                    }
                    const double delta = U(M) - U(Q);
                    const int s1 = sign_of(U(B) - U(A)), s2 = sign_of(delta);
                    if (s1 == s2 || (V(Q) > V(A) && U(B) - U(A) < zero) || (V(Q) < V(A) && delta < zero)) {
                        const double kind = s1 == s2 ? (V(Q) >= V(A) ? 0.0 : 1.0) : (delta >= zero ? 0.0 : 1.0);
                        if (const int status = out.append(s, kind, loop))
                            return status;
                        at_point.push_back(vertex);
                    } else {
                        (*hits)[here].kind = V(Q) >= V(A) ? 0.0 : 1.0;
                    }
                } else if (kept_dup) {
                    if (q_off < 0)
                        q_off = walk_off_u(A, false);
                    double kind = (*hits)[here].kind;
                    if (loop == 0) {
                        if (U(A) > U(B) && U(q_off) < U(A) && V(q_off) < V(A))
                            kind = 1.0;
                    } else {
                        const double tri[6] = {U(q_off), V(q_off), U(A), V(A), U(B), V(B)};
                        // The triangle starts at the earlier neighbour, and the side is measured
                        // from A towards it, opposite to the test at an edge's end; hence 0 and 1
                        // are exchanged.
                        kind = sign_of(mth_PolygonArea(3, 2, tri)) == sign_of(U(q_off) - U(A)) ? 0.0 : 1.0;
                    }
                    (*hits)[here].kind = kind;
                    (*hits)[dup].kind = kind;
                }
            }
        }
    }
    return 0;
}
