// gdx__ProjectPointGridNearest - the candidate starts of the point-on-surface projection
// from its grid: the nearest grid points, or on grids of two lines or two positions the
// chord feet refined on their cells.
#include <cfloat>
#include <cmath>

#include "gdx_private.h"
#include "gpj_private.h"

namespace {

// Produces starting parameters for projecting a point onto a surface from a grid of nu lines by nv
// positions, where point g sits on line g / nv at position g % nv. A two by two grid yields one
// start blended from its four sides. With two lines or two positions, the feet on the connecting
// chords are ranked and then refined by gdx__ProjectPointGridEdge on the cell after each chord.
// Larger grids rank the grid points themselves. Candidates does the ranking by squared distance,
// directly in the caller's arrays.
double Dist2(const double a[3], const double b[3])
{
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// The foot of P on the chord A-B: *s is its chord parameter (0 at A, 1 at B; 0 for a chord
// of zero length), clamped to [0, 1] when clamp is set; returns the squared distance
// from P to the foot.
double ChordFoot(const double A[3], const double B[3], const double P[3], bool clamp, double *s)
{
    const double ab[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    const double ap[3] = {P[0] - A[0], P[1] - A[1], P[2] - A[2]};
    const double l2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
    // Without this guard a collapsed side would divide by zero.
    double t = l2 > 0.0 ? (ab[0] * ap[0] + ab[1] * ap[1] + ab[2] * ap[2]) / l2 : 0.0;
    if (clamp)
        t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
    *s = t;
    const double f[3] = {A[0] + t * ab[0], A[1] + t * ab[1], A[2] + t * ab[2]};
    return Dist2(f, P);
}

// The intersection of the parameter lines p0-p1 and q0-q1; false when they are parallel
// within PARALLEL_LINES_TOL.
bool Intersect2D(const double p0[2], const double p1[2], const double q0[2], const double q1[2], double out[2])
{
    const double r[2] = {p1[0] - p0[0], p1[1] - p0[1]};
    const double w[2] = {q1[0] - q0[0], q1[1] - q0[1]};
    const double den = r[0] * w[1] - r[1] * w[0];
    const double lr = std::hypot(r[0], r[1]), lw = std::hypot(w[0], w[1]);
    // The determinant equals both lengths times the sine of the angle between the lines, so
    // scaling the tolerance by the lengths makes this a pure angle test.
    if (lr == 0.0 || lw == 0.0 || std::fabs(den) <= gdx__Tol(&gdx_TolRecord::PARALLEL_LINES_TOL) * lr * lw)
        return false;
    // The crossing may lie outside both segments; callers clamp the result themselves.
    const double t = ((q0[0] - p0[0]) * w[1] - (q0[1] - p0[1]) * w[0]) / den;
    out[0] = p0[0] + t * r[0];
    out[1] = p0[1] + t * r[1];
    return true;
}

// The sorted candidate list: an entry goes before the first one strictly farther, the
// last one drops out when the list is full.
struct Candidates {
    // Three parallel arrays owned by the caller, each needing room for max entries.
    double (*starts)[2];
    int *indices;
    double *dist2;
    int max, count = 0;
    void Insert(double u, double v, double d2, int index)
    {
        int at = 0;
        // Equal distances are passed over, so the candidate inserted first keeps the better rank.
        while (at < count && dist2[at] <= d2)
            ++at;
        if (at >= max)
            return;
        // When full, the shift starts at the last slot and overwrites it: with max 3 and distances
        // 1, 4, 9, inserting 2 leaves 1, 2, 4.
        const int last = count < max ? count : max - 1;
        for (int k = last; k > at; --k) {
            starts[k][0] = starts[k - 1][0];
            starts[k][1] = starts[k - 1][1];
            indices[k] = indices[k - 1];
            dist2[k] = dist2[k - 1];
        }
        starts[at][0] = u;
        starts[at][1] = v;
        indices[at] = index;
        dist2[at] = d2;
        if (count < max)
            ++count;
    }
};

// The share of the way from side a to side b, by distance: 1 and 3 give 0.25, close to a. Two zero
// distances give the middle.
double Ratio(double a, double b) { return a + b > 0.0 ? a / (a + b) : 0.5; }

} // namespace

// Refines a start inside one cell. Corner a must differ from i in u, b must differ from i in v,
// and c lies opposite i, since the blends and the final clamp read the parameters that way. The
// outputs are set only on success.
int gdx__ProjectPointGridEdge(int i, int a, int b, int c, const void *surface, const double P[3],
                              const double (*points)[3], const double (*parms)[2], double start[2], double *dist2)
{
    const double zero_tol = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    const double *Q = parms[0];
    auto U = [&](int k) { return Q[2 * k]; };
    auto V = [&](int k) { return Q[2 * k + 1]; };
    double s_ib, s_ia, s_ac, s_bc;
    const double d_ib = ChordFoot(points[i], points[b], P, true, &s_ib);
    const double d_ia = ChordFoot(points[i], points[a], P, true, &s_ia);
    const double d_ac = ChordFoot(points[a], points[c], P, true, &s_ac);
    const double d_bc = ChordFoot(points[b], points[c], P, true, &s_bc);
    const double v_ib = V(i) + s_ib * (V(b) - V(i)); // at u_i
    const double u_ia = U(i) + s_ia * (U(a) - U(i)); // at v_i
    const double v_ac = V(a) + s_ac * (V(c) - V(a)); // at u_c
    const double u_bc = U(b) + s_bc * (U(c) - U(b)); // at v_c
    auto zero_chord = [&](int p, int q) { return Dist2(points[p], points[q]) == 0.0; };
    double u, v;
    // A side running in v has collapsed to a point, so its foot says nothing about v. The other
    // two sides are blended by distance instead: squared distances 1 and 3 put the start a quarter
    // of the way from side i-a to side b-c.
    if (zero_chord(i, b) || zero_chord(a, c)) {
        const double w = d_ia + d_bc < zero_tol ? 0.0 : d_ia / (d_ia + d_bc);
        u = u_ia + (u_bc - u_ia) * w;
        v = V(i) + (V(c) - V(i)) * w;
    } else if (zero_chord(i, a) || zero_chord(b, c)) {
        const double w = d_ib + d_ac < zero_tol ? 0.0 : d_ib / (d_ib + d_ac);
        u = U(i) + (U(c) - U(i)) * w;
        v = v_ib + (v_ac - v_ib) * w;
    } else {
        // One line joins the feet on the two sides running in v, the other the feet on the two
        // sides running in u; their crossing satisfies both pairs at once.
        const double p0[2] = {U(i), v_ib}, p1[2] = {U(c), v_ac};
        const double q0[2] = {u_ia, V(i)}, q1[2] = {u_bc, V(c)};
        double x[2];
        if (Intersect2D(p0, p1, q0, q1, x)) {
            u = x[0];
            v = x[1];
        } else { // parallel parameter lines: the mean of the chord feet
            u = 0.5 * (u_ia + u_bc);
            v = 0.5 * (v_ib + v_ac);
        }
    }
    // Parameters may fall from i to a or from i to b, so the bounds are ordered before clamping
    // the start to the cell.
    const double ulo = U(i) < U(a) ? U(i) : U(a), uhi = U(i) < U(a) ? U(a) : U(i);
    const double vlo = V(i) < V(b) ? V(i) : V(b), vhi = V(i) < V(b) ? V(b) : V(i);
    u = u < ulo ? ulo : u > uhi ? uhi : u;
    v = v < vlo ? vlo : v > vhi ? vhi : v;
    double S[3];
    // The distance comes from the surface itself, which lets the caller judge the refined start
    // against the chord foot.
    if (int status = gdx__EvalSurfPointByType(GDX_NORMALISED, surface, u, v, S))
        return status;
    start[0] = u;
    start[1] = v;
    *dist2 = Dist2(S, P);
    return 0;
}

// The arrays must hold max_count entries, and tol2 is a squared distance. An entry in indices is
// the grid point behind a start, or -1 when the start was built from chords. The count stays 0 on
// any failure.
int gdx__ProjectPointGridNearest(int /*flags*/, const void *surface, int M, int nu, int nv, const double (*points)[3],
                                 const double (*parms)[2], const gdx__GridPoles *poles, const double P[3], double tol2,
                                 int max_count, double (*starts)[2], int *count, int *indices, double *dist2)
{
    *count = 0;
    if (M < 1 || nu < 1 || nv < 1 || M != nu * nv || max_count < 1)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    Candidates list{starts, indices, dist2, max_count};
    const double zero_tol = gdx__Tol(&gdx_TolRecord::ZERO_TOL);

    if (nu == 2 && nv == 2) {
        double s1, s2, s3, s4;
        const double d1 = ChordFoot(points[0], points[1], P, false, &s1); // line 0: v at u = 0
        const double d2 = ChordFoot(points[0], points[2], P, false, &s2); // position 0: u at v = 0
        const double d3 = ChordFoot(points[2], points[3], P, false, &s3); // last line: v at u = 1
        const double d4 = ChordFoot(points[1], points[3], P, false, &s4); // last position: u at v = 1
        double u, v;
        // P practically on one side's line settles the start: that side fixes one parameter and
        // the foot gives the other. The feet are unclamped here, so the final clamp is needed.
        if (d1 <= zero_tol) {
            u = 0.0, v = s1;
        } else if (d2 <= zero_tol) {
            u = s2, v = 0.0;
        } else if (d3 <= zero_tol) {
            u = 1.0, v = s3;
        } else if (d4 <= zero_tol) {
            u = s4, v = 1.0;
        } else if (!poles->line0 && !poles->line_last) {
            double x[2];
            const double p0[2] = {0.0, s1}, p1[2] = {1.0, s3}, q0[2] = {s2, 0.0}, q1[2] = {s4, 1.0};
            // With a position side collapsed, its foot carries no u, so u comes from the distances
            // to the two lines and v is mixed from their feet.
            if (poles->pos0 || poles->pos_last) {
                u = Ratio(d1, d3);
                // Feet s1 = 0.2, s3 = 0.4, s2 = 0.3 and s4 = 0.5 cross at about u = 0.354, v =
                // 0.271.
                v = (1.0 - u) * s1 + u * s3;
            } else if (Intersect2D(p0, p1, q0, q1, x)) {
                u = x[0], v = x[1];
            } else {
                u = 0.5 * (s2 + s4), v = 0.5 * (s1 + s3);
            }
        } else {
            // With a line collapsed the roles swap: v comes from the distances to the two position
            // sides, and u is mixed from their feet.
            v = Ratio(d2, d4);
            u = (1.0 - v) * s2 + v * s4;
        }
        u = u < 0.0 ? 0.0 : u > 1.0 ? 1.0 : u;
        v = v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v;
        list.Insert(u, v, d1 < d3 ? d1 : d3, -1);
        *count = list.count;
        return 0;
    }

    const double *Q = parms[0];
    if (nu == 2 || nv == 2) {
        // A chord always spans the direction that has just two samples: points k and nv + k for
        // two lines, 2k and 2k + 1 for two positions.
        const bool two_lines = nu == 2;
        const int chords = two_lines ? nv : nu;
        for (int k = 0; k < chords && !(list.count > 0 && dist2[0] < tol2); ++k) {
            const int p = two_lines ? k : 2 * k, q = two_lines ? nv + k : 2 * k + 1;
            double s;
            const double d = ChordFoot(points[p], points[q], P, true, &s);
            if (two_lines)
                list.Insert((1.0 - s) * Q[2 * p] + s * Q[2 * q], Q[2 * p + 1], d, p);
            else
                list.Insert(Q[2 * p], (1.0 - s) * Q[2 * p + 1] + s * Q[2 * q + 1], d, p);
        }
        for (int e = 0; e < list.count; ++e) {
            // Until now the index held the chord's first grid point, needed to find its cell; the
            // finished start no longer stands for a grid point.
            const int g = indices[e];
            indices[e] = -1;
            // The last chord has no cell after it and keeps its foot: with nu = 4 and nv = 2, g =
            // 6 is chord 3, and 3 + 1 < 4 fails.
            const bool cell = two_lines ? g + 1 < nv : g / 2 + 1 < nu;
            if (!cell)
                continue;
            double st[2], d;
            const int status = two_lines ? gdx__ProjectPointGridEdge(g, nv + g, g + 1, nv + g + 1, surface, P, points,
                                                                     parms, st, &d)
                                         : gdx__ProjectPointGridEdge(g, g + 2, g + 1, g + 3, surface, P, points, parms,
                                                                     st, &d);
            if (status)
                return status;
            // Refinement may only improve a candidate. Entries keep the rank of their chord feet,
            // whatever the new distances are.
            if (d < dist2[e]) {
                starts[e][0] = st[0];
                starts[e][1] = st[1];
                dist2[e] = d;
            }
        }
        *count = list.count;
        return 0;
    }

    for (int g = 0; g < M; ++g) {
        const int line = g / nv, pos = g % nv;
        // Points on a collapsed side share one place in space, so their parameter along that side
        // would be an arbitrary start.
        if ((poles->pos0 && pos == 0) || (poles->pos_last && pos == nv - 1) || (poles->line0 && line == 0) ||
            (poles->line_last && line == nu - 1))
            continue;
        list.Insert(Q[2 * g], Q[2 * g + 1], Dist2(points[g], P), g);
        if (dist2[0] < tol2)
            break;
    }
    if (list.count == 0) // every grid point lies on a collapsed side
        for (int g = 0; g < M && !(list.count > 0 && dist2[0] < tol2); ++g)
            list.Insert(Q[2 * g], Q[2 * g + 1], Dist2(points[g], P), g);
    *count = list.count;
    return 0;
}
