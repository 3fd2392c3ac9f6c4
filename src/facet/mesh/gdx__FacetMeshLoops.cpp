// gdx__FacetMeshLoops - the trimmed-domain mesh of boundary loops in the parameter square: grid-line columns stitched into strips.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gdx_approx_private.h"
#include "gdx_facet_private.h"
#include "gdx_private.h"
#include "mth.h"

namespace {

int key_index(const gdx_FacetKey &k) { return static_cast<int>(k.index); }

// Heap arrays of the hits of one grid line, handed to gdx__FacetLineLoopIntersect.
struct HitArrays {
    int capacity = 0;
    int count = 0;
    gdx_FacetHit *hits = nullptr;
    int *loops = nullptr;
    HitArrays() = default;
    HitArrays(const HitArrays &) = delete;
    HitArrays &operator=(const HitArrays &) = delete;
    ~HitArrays()
    {
        std::free(hits);
        std::free(loops);
    }
};

// Replaces the three arrays of the loops by new ones built from per-loop lists.
int replace_arrays(gdx__FacetLoops &L, const std::vector<int> &counts, const std::vector<double> &uv,
                   const std::vector<double> &model)
{
    const int total = static_cast<int>(counts.empty() ? 0 : uv.size() / 2);
    auto *c = static_cast<int *>(gdx__HeapAlloc(std::max<std::size_t>(counts.size(), 1) * sizeof(int)));
    auto *u = static_cast<double *>(gdx__HeapAlloc(std::max<std::size_t>(uv.size(), 1) * sizeof(double)));
    auto *m = static_cast<double *>(gdx__HeapAlloc(std::max<std::size_t>(model.size(), 1) * sizeof(double)));
    if (!c || !u || !m) {
        std::free(c);
        std::free(u);
        std::free(m);
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    std::copy(counts.begin(), counts.end(), c);
    std::copy(uv.begin(), uv.end(), u);
    std::copy(model.begin(), model.end(), m);
    std::free(L.counts);
    std::free(L.uv);
    std::free(L.model);
    L.counts = c;
    L.uv = u;
    L.model = m;
    L.total = total;
    return 0;
}

// The first point of each loop in the joined arrays, and one past the last loop.
std::vector<int> loop_starts(const gdx__FacetLoops &L)
{
    std::vector<int> starts(static_cast<std::size_t>(L.nloops) + 1, 0);
    for (int k = 0; k < L.nloops; ++k)
        starts[k + 1] = starts[k] + L.counts[k];
    return starts;
}

// Moves the outer loop to the front: by its index, or with index -1 the first loop whose
// uv box is the box of all points (loop 0 when it is one).
int outer_to_front(gdx__FacetLoops &L)
{
    if (L.nloops <= 1 || L.outer == 0)
        return 0;
    const std::vector<int> starts = loop_starts(L);
    int outer = L.outer;
    if (outer < 0 || outer >= L.nloops) {
        outer = -1;
        for (int k = 0; k < L.nloops && outer < 0; ++k) {
            double lo[2], hi[2];
            mth_UpdateBox(0, 2, L.counts[k], L.uv + 2 * static_cast<std::ptrdiff_t>(starts[k]), lo, hi);
            if (lo[0] == L.min[0] && lo[1] == L.min[1] && hi[0] == L.max[0] && hi[1] == L.max[1])
                outer = k;
        }
        if (outer < 0)
            return mpm_IssueMessage(0, GDX_BADBNDRY, MPM_ERROR);
        if (outer == 0)
            return 0;
    }
    std::vector<int> counts;
    std::vector<double> uv, model;
    auto take = [&](int k) {
        counts.push_back(L.counts[k]);
        uv.insert(uv.end(), L.uv + 2 * static_cast<std::ptrdiff_t>(starts[k]),
                  L.uv + 2 * static_cast<std::ptrdiff_t>(starts[k + 1]));
        model.insert(model.end(), L.model + 3 * static_cast<std::ptrdiff_t>(starts[k]),
                     L.model + 3 * static_cast<std::ptrdiff_t>(starts[k + 1]));
    };
    take(outer);
    for (int k = 0; k < L.nloops; ++k)
        if (k != outer)
            take(k);
    if (const int status = replace_arrays(L, counts, uv, model))
        return status;
    L.outer = 0;
    return 0;
}

// The outer loop turned counter-clockwise in uv, GDX_ZEROAREASURFACE without area; the
// holes turned clockwise, so that the hits of a grid line pair up whichever way a hole
// was given.
int orient_loops(gdx__FacetLoops &L)
{
    const double zero = gdx_Tolerances->ZERO_TOL;
    const std::vector<int> starts = loop_starts(L);
    for (int k = 0; k < L.nloops; ++k) {
        const int m = L.counts[k];
        double *uv = L.uv + 2 * static_cast<std::ptrdiff_t>(starts[k]);
        double *model = L.model + 3 * static_cast<std::ptrdiff_t>(starts[k]);
        const double area = mth_PolygonArea(m, 2, uv);
        if (k == 0 && !(std::fabs(area) > zero))
            return mpm_IssueMessage(0, GDX_ZEROAREASURFACE, MPM_ERROR);
        if (k == 0 ? area < 0.0 : area > zero)
            for (int i = 0; i < m / 2; ++i) {
                mth_SwapArrays(2, uv + 2 * i, uv + 2 * (m - 1 - i));
                mth_SwapArrays(3, model + 3 * i, model + 3 * (m - 1 - i));
            }
    }
    return 0;
}

// The grid spacings (hu, hv) in the normalised square that keep a facet of the surface
// within tol. A flat triangle whose corners lie on the surface leaves it, to second
// order, by the surface's bending across the triangle: the normal components of the
// second derivatives (the tangential ones only move points along the surface). From the
// largest of them over the box, sampled by differences, A = |n.Suu|, B = |n.Suv| and
// C = |n.Svv|, the spacings keep Q = A hu^2 + 2 B hu hv + C hv^2 below 2 tol. A
// triangle of a grid cell then lies within Q / 8 = tol / 4 of the surface (linear
// interpolation on a triangle is off by at most half the form over its corners' offsets
// from the point, at most a quarter of Q); the factor 4 left covers bending between the
// samples and cells stretched by the stitching. Where no normal can be taken (a pole),
// the whole second difference counts. A direction in which the surface does not bend
// keeps the box's extent.
int bending_steps(db_ptr surface, const gdx__FacetLoops &L, double tol, double *hu, double *hv)
{
    constexpr int n = 16;
    const double ext_u = L.extent[0], ext_v = L.extent[1];
    *hu = ext_u;
    *hv = ext_v;
    if (!(tol > 0.0) || !(ext_u > 0.0) || !(ext_v > 0.0))
        return 0;
    const double su = ext_u / n, sv = ext_v / n;
    std::vector<double> P(static_cast<std::size_t>((n + 1) * (n + 1) * 3));
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            double *p = &P[static_cast<std::size_t>(3 * (i * (n + 1) + j))];
            if (const int status = gdx__FacetSurfPointWrapped(surface, L.min[0] + i * su, L.min[1] + j * sv, p))
                return status;
        }
    auto at = [&](int i, int j) { return &P[static_cast<std::size_t>(3 * (i * (n + 1) + j))]; };
    // The unit normal from the chords a - b and c - d; false where they span no plane.
    auto normal = [](const double *a, const double *b, const double *c, const double *d, double nrm[3]) {
        const double x[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
        const double y[3] = {c[0] - d[0], c[1] - d[1], c[2] - d[2]};
        nrm[0] = x[1] * y[2] - x[2] * y[1];
        nrm[1] = x[2] * y[0] - x[0] * y[2];
        nrm[2] = x[0] * y[1] - x[1] * y[0];
        const double len = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
        const double scale = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]) *
                             std::sqrt(y[0] * y[0] + y[1] * y[1] + y[2] * y[2]);
        if (!(len > 1e-6 * scale) || !(scale > 0.0))
            return false;
        for (int k = 0; k < 3; ++k)
            nrm[k] /= len;
        return true;
    };
    // The bending of the difference d: its normal component, or all of it without a normal.
    auto bending = [](const double d[3], bool has_normal, const double nrm[3]) {
        if (has_normal)
            return std::fabs(d[0] * nrm[0] + d[1] * nrm[1] + d[2] * nrm[2]);
        return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    };
    double A = 0.0, B = 0.0, C = 0.0;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            double nrm[3];
            const bool has_normal = normal(at(std::min(i + 1, n), j), at(std::max(i - 1, 0), j),
                                           at(i, std::min(j + 1, n)), at(i, std::max(j - 1, 0)), nrm);
            double d[3];
            if (i > 0 && i < n) {
                for (int c = 0; c < 3; ++c)
                    d[c] = at(i + 1, j)[c] - 2.0 * at(i, j)[c] + at(i - 1, j)[c];
                A = std::max(A, bending(d, has_normal, nrm) / (su * su));
            }
            if (j > 0 && j < n) {
                for (int c = 0; c < 3; ++c)
                    d[c] = at(i, j + 1)[c] - 2.0 * at(i, j)[c] + at(i, j - 1)[c];
                C = std::max(C, bending(d, has_normal, nrm) / (sv * sv));
            }
            if (i < n && j < n) {
                // The cell's own normal, from its diagonals.
                double cell[3];
                const bool cell_normal = normal(at(i + 1, j + 1), at(i, j), at(i, j + 1), at(i + 1, j), cell);
                for (int c = 0; c < 3; ++c)
                    d[c] = at(i + 1, j + 1)[c] - at(i + 1, j)[c] - at(i, j + 1)[c] + at(i, j)[c];
                B = std::max(B, bending(d, cell_normal, cell) / (su * sv));
            }
        }
    const double Q = 2.0 * tol;
    // The largest x with a x^2 + 2 b x y + c y^2 <= Q for the other spacing y.
    auto largest = [Q](double a, double b, double c, double y, double limit) {
        const double rest = Q - c * y * y;
        if (!(rest > 0.0))
            return 0.0;
        if (!(a > 0.0))
            return b > 0.0 ? std::min(limit, rest / (2.0 * b * y)) : limit;
        return std::min(limit, (-b * y + std::sqrt(b * b * y * y + a * rest)) / a);
    };
    // The spacing along the grid lines takes a sixth of Q: the columns' points do not
    // line up in v where the boundary adds its own, and the triangles stitched across a
    // strip lean by the bending over their v extent against the strip's width. The
    // spacing between the lines takes what is left.
    if (C > 0.0)
        *hv = std::min(ext_v, std::sqrt(Q / 6.0 / C));
    *hu = largest(A, B, C, *hv, ext_u);
    if (!(*hu > 0.0) || (A == 0.0 && B == 0.0))
        *hu = ext_u;
    // A bound on the work: at most 4000 lines and points across the box.
    *hu = std::max(*hu, ext_u / 4000.0);
    *hv = std::max(*hv, ext_v / 4000.0);
    return 0;
}

// The values k h (k integer) strictly between a and b, at least a quarter of h away from
// both (so that no grid point comes nearer to a point of the boundary than the point
// tolerance), ascending from a towards b.
std::vector<double> grid_values(double a, double b, double h)
{
    std::vector<double> out;
    const double lo = std::min(a, b), hi = std::max(a, b), margin = 0.25 * h;
    if (!(h > 0.0) || (hi - lo) / h > 4000.0)
        return out;
    for (double k = std::ceil((lo + margin) / h); k * h < hi - margin; k += 1.0)
        if (k * h > lo + margin)
            out.push_back(k * h);
    if (b < a)
        std::reverse(out.begin(), out.end());
    return out;
}

// Every loop edge is cut where it crosses the grid lines u = k hu (away from the u of the
// boundary points), so that grid lines fall no further than about hu apart, and the
// edges along the domain's left and right sides where they cross v = k hv, so that the
// edge columns share their v values with the grid lines; g is the width of the sides.
// The cut points lie on the edge in uv (exactly on their grid line) and on the surface
// in model space.
int densify_loops(db_ptr surface, gdx__FacetLoops &L, double hu, double hv, double g)
{
    const std::vector<int> starts = loop_starts(L);
    std::vector<int> counts;
    std::vector<double> uv, model;
    bool grown = false;
    struct Cut {
        double t, u, v;
    };
    // A grid line of constant u too near the u of a boundary point would make a strip
    // narrower than the point tolerance: such values are left out.
    std::vector<double> vertex_u(L.uv, L.uv + 2 * static_cast<std::ptrdiff_t>(L.total));
    for (int i = 0; i < L.total; ++i)
        vertex_u[i] = L.uv[2 * i];
    vertex_u.resize(static_cast<std::size_t>(L.total));
    std::sort(vertex_u.begin(), vertex_u.end());
    auto near_vertex = [&](double w) {
        const auto it = std::lower_bound(vertex_u.begin(), vertex_u.end(), w);
        return (it != vertex_u.end() && *it - w < 0.25 * hu) || (it != vertex_u.begin() && w - *(it - 1) < 0.25 * hu);
    };
    for (int k = 0; k < L.nloops; ++k) {
        int count = 0;
        for (int i = starts[k]; i < starts[k + 1]; ++i) {
            const double *a = L.uv + 2 * static_cast<std::ptrdiff_t>(i);
            uv.insert(uv.end(), a, a + 2);
            model.insert(model.end(), L.model + 3 * static_cast<std::ptrdiff_t>(i),
                         L.model + 3 * static_cast<std::ptrdiff_t>(i) + 3);
            ++count;
            if (i + 1 == starts[k + 1])
                break;
            const double *b = a + 2;
            std::vector<Cut> cuts;
            if (hu < L.extent[0] && b[0] != a[0])
                for (double w : grid_values(a[0], b[0], hu)) {
                    if (near_vertex(w))
                        continue;
                    const double t = (w - a[0]) / (b[0] - a[0]);
                    cuts.push_back({t, w, a[1] + t * (b[1] - a[1])});
                }
            // Cuts in v only on the edges along the left and right sides of the domain,
            // which become the edge columns; elsewhere they would only add grid lines.
            auto on_side = [&](double u) { return std::fabs(u - L.min[0]) <= g || std::fabs(u - L.max[0]) <= g; };
            if (hv < L.extent[1] && b[1] != a[1] && on_side(a[0]) && on_side(b[0]) &&
                std::fabs(a[0] - b[0]) <= 2.0 * g)
                for (double w : grid_values(a[1], b[1], hv)) {
                    const double t = (w - a[1]) / (b[1] - a[1]);
                    cuts.push_back({t, a[0] + t * (b[0] - a[0]), w});
                }
            std::stable_sort(cuts.begin(), cuts.end(), [](const Cut &x, const Cut &y) { return x.t < y.t; });
            double last_t = 0.0;
            for (const Cut &c : cuts) {
                if (c.t - last_t < 1e-9 || c.t > 1.0 - 1e-9)
                    continue;
                last_t = c.t;
                double p[3];
                if (const int status = gdx__FacetSurfPointWrapped(surface, c.u, c.v, p))
                    return status;
                uv.push_back(c.u);
                uv.push_back(c.v);
                model.insert(model.end(), p, p + 3);
                ++count;
                grown = true;
            }
        }
        counts.push_back(count);
    }
    if (!grown)
        return 0;
    return replace_arrays(L, counts, uv, model);
}

// The mesh under construction: the loops, the sorted keys, the steps and the columns.
struct Mesher {
    Mesher(db_ptr s, gdx__FacetLoops &loops, gdx_ApproxWorkspace *w) : surface(s), L(loops), ws(w) {}
    db_ptr surface;
    gdx__FacetLoops &L;
    gdx_ApproxWorkspace *ws;
    std::vector<gdx_FacetKey> keys;
    std::vector<int> starts; // loop starts
    double du = 0.0, dv = 0.0;
    double hv = 0.0; // the largest v gap the surface allows along a chain (0: none)
    double zero = 0.0, itol = 0.0, pspt = 0.0;
    int m = 0;       // point count of the outer loop
    // Cursors of the strip triangulation: the left column.
    int left_point = 0, left_chain = 0;
    std::vector<int> left_flags;
    int prev_mark = 0, last_first_mark = 0;
    HitArrays hit_arrays;

    // Under the grid of the bending steps, the chain from point `from` on is redrawn as
    // its two ends and the grid values v = k hv between them, which the surface's bending
    // in v allows and which the neighbouring columns share.
    int densify_chain(int from)
    {
        const int n = ws->num_points - from;
        if (!(hv > 0.0) || n < 2)
            return 0;
        const double u0 = ws->parms[from][0], v0 = ws->parms[from][1];
        const double v1 = ws->parms[ws->num_points - 1][1];
        double last_point[3], last_parm[2] = {ws->parms[ws->num_points - 1][0], v1};
        std::memcpy(last_point, ws->points[ws->num_points - 1], sizeof last_point);
        ws->num_points = from + 1;
        for (double v : grid_values(v0, v1, hv)) {
            double p[3];
            if (const int status = gdx__FacetSurfPointWrapped(surface, u0, v, p))
                return status;
            if (const int status = gdx__ApproxEnsureCapacity(0, 1))
                return status;
            const int k = ws->num_points++;
            std::memcpy(ws->points[k], p, sizeof p);
            ws->parms[k][0] = u0;
            ws->parms[k][1] = v;
        }
        if (const int status = gdx__ApproxEnsureCapacity(0, 1))
            return status;
        const int k = ws->num_points++;
        std::memcpy(ws->points[k], last_point, sizeof last_point);
        ws->parms[k][0] = last_parm[0];
        ws->parms[k][1] = last_parm[1];
        return 0;
    }

    // One iso-curve piece along v at Uw from a to b, its stored v raised by shift.
    int iso_piece(double Uw, double a, double b, double shift)
    {
        const int from = ws->num_points;
        if (const int status = gdx__ApproxSurfIsoCurve(GDX_NORMALISED, surface, 0, Uw, a, b))
            return status;
        if (shift != 0.0)
            for (int p = from; p < ws->num_points; ++p)
                ws->parms[p][1] += shift;
        return 0;
    }

    // The chain of one inside interval [va, vb] of the line at Uw, split at the seam
    // values of the unwrapped v so that every piece is drawn inside the square.
    int interval_chain(double Uw, double va, double vb)
    {
        struct Piece {
            double a, b, shift;
        };
        std::vector<Piece> pieces;
        auto upper = [&](double from_shifted) {
            // The part of the interval above v = 1 (from_shifted the first v there, raised).
            if (vb <= 2.0)
                pieces.push_back({from_shifted, vb - 1.0, 1.0});
            else {
                pieces.push_back({from_shifted, 1.0, 1.0});
                pieces.push_back({0.0, vb - 2.0, 2.0});
            }
        };
        if (va >= 0.0 && va <= 1.0 && vb <= 1.0) {
            pieces.push_back({va, vb, 0.0});
        } else if (va < 0.0) {
            pieces.push_back({va + 1.0, 1.0, -1.0});
            if (vb <= 1.0)
                pieces.push_back({0.0, vb, 0.0});
            else {
                pieces.push_back({0.0, 1.0, 0.0});
                upper(0.0);
            }
        } else if (va < 1.0) {
            pieces.push_back({va, 1.0, 0.0});
            upper(0.0);
        } else {
            upper(va - 1.0);
        }
        const int from = ws->num_points;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            if (const int status = iso_piece(Uw, pieces[k].a, pieces[k].b, pieces[k].shift))
                return status;
            if (k + 1 < pieces.size() && ws->num_points > from)
                --ws->num_points;
        }
        return densify_chain(from);
    }

    // A grid line that only touches the boundary at v: two equal points.
    int touch_chain(double Uw, double va)
    {
        double p[3];
        if (const int status = gdx__FacetSurfPointWrapped(surface, Uw, va, p))
            return status;
        if (const int status = gdx__ApproxEnsureCapacity(0, 2))
            return status;
        for (int r = 0; r < 2; ++r) {
            const int k = ws->num_points++;
            std::memcpy(ws->points[k], p, sizeof p);
            ws->parms[k][0] = Uw;
            ws->parms[k][1] = va;
        }
        return 0;
    }

    bool loop_end_point(int index) const
    {
        for (int k = 0; k < L.nloops; ++k)
            if (index == starts[k] || index == starts[k + 1] - 1)
                return true;
        return false;
    }

    // Whether a boundary edge lying on the line starts at va: a boundary point of the line
    // at va whose neighbour in v order along the line is its neighbour on its loop.
    bool edge_on_line_at(const std::vector<gdx_FacetKey> &line_keys, double va) const
    {
        const int n = static_cast<int>(line_keys.size());
        for (int q = 0; q < n; ++q) {
            if (std::fabs(line_keys[q].v - va) > itol)
                continue;
            const int b = key_index(line_keys[q]);
            auto adjacent = [&](int r) { return r >= 0 && r < n && std::abs(key_index(line_keys[r]) - b) == 1; };
            if (adjacent(q - 1) || adjacent(q + 1))
                return true;
            if (loop_end_point(b) && adjacent(q + 2))
                return true;
        }
        return false;
    }

    // Stitches the column that starts at (col_point, col_chain) to the left column.
    int stitch(int col_point, int col_chain, const std::vector<int> &flags, int first_mark, int second_mark)
    {
        int rp = col_point, rc = col_chain;
        return gdx__FacetTriangulateStrip(&left_point, &rp, &left_chain, &rc, dv, left_flags.data(), flags.data(),
                                          first_mark, second_mark);
    }

    // The grid line through key k (U its u after the group's snapping).
    int line(int k, double U)
    {
        const double Uw = U > 1.0 ? U - 1.0 : (U < 0.0 ? U + 1.0 : U);
        const double segment[4] = {U, L.min[1] - 0.01, U, L.max[1] + 0.01};
        const double length = L.extent[1] + 0.02;
        if (const int status = gdx__FacetLineLoopIntersect(segment, L.nloops, L.counts, L.uv, &hit_arrays.capacity,
                                                           &hit_arrays.count, &hit_arrays.hits, &hit_arrays.loops))
            return status;
        if (hit_arrays.count == 0)
            return 0;
        std::vector<gdx_FacetHit> h(hit_arrays.hits, hit_arrays.hits + hit_arrays.count);
        std::stable_sort(h.begin(), h.end(), [](const gdx_FacetHit &a, const gdx_FacetHit &b) { return a.s < b.s; });
        auto doubled = [&](std::size_t i) { return std::fabs(h[i + 1].s - h[i].s) <= itol && h[i].kind != h[i + 1].kind; };
        if (h.size() >= 8 && doubled(0) && doubled(2) && doubled(h.size() - 4) && doubled(h.size() - 2)) {
            auto merged = [&](std::size_t i) {
                gdx_FacetHit x = h[i];
                if (x.kind < 0.0)
                    x.kind = h[i + 1].kind;
                return x;
            };
            std::vector<gdx_FacetHit> g;
            g.push_back(merged(0));
            g.push_back(merged(2));
            for (std::size_t i = 4; i + 4 < h.size(); ++i)
                g.push_back(h[i]);
            g.push_back(merged(h.size() - 4));
            g.push_back(merged(h.size() - 2));
            h.swap(g);
        }
        const int nh = static_cast<int>(h.size());
        // Flags per pair of hits.
        std::vector<int> pair_flags;
        if (nh <= 2) {
            pair_flags = {-1, -1};
        } else {
            for (int i = 0; i < nh; i += 2) {
                if (i + 2 < nh && h[i].kind != h[i + 1].kind && std::fabs(h[i + 2].s - h[i + 1].s) <= itol)
                    std::swap(h[i + 1], h[i + 2]);
                pair_flags.push_back(static_cast<int>(h[i].kind));
                pair_flags.push_back(static_cast<int>(i + 1 < nh ? h[i + 1].kind : h[i].kind));
            }
        }
        auto v_at = [&](double s) { return s * length + L.min[1] - 0.01; };

        // The boundary points on the line, in v order, for the join test.
        std::vector<gdx_FacetKey> line_keys;
        for (std::size_t q = static_cast<std::size_t>(k); q < keys.size() && std::fabs(keys[q].u - U) <= zero; ++q)
            line_keys.push_back(keys[q]);
        std::stable_sort(line_keys.begin(), line_keys.end(),
                         [](const gdx_FacetKey &a, const gdx_FacetKey &b) { return a.v < b.v; });

        const int col_point = ws->num_points, col_chain = ws->num_chains;
        std::vector<int> flags; // per chain of the column
        int mark = 0;
        for (int i = 0; i < nh;) {
            const bool first = i == 0;
            double va = v_at(h[i].s);
            const bool has_second = i + 1 < nh;
            const int f0 = pair_flags[std::min<std::size_t>(static_cast<std::size_t>(i), pair_flags.size() - 2)];
            const int f1 = pair_flags[std::min<std::size_t>(static_cast<std::size_t>(i) + 1, pair_flags.size() - 1)];
            if (has_second && h[i + 1].s - h[i].s > pspt) {
                double vb = v_at(h[i + 1].s);
                if (std::fabs(va - 1.0) <= pspt)
                    va = 1.0;
                else if (va > 2.0)
                    va = 2.0;
                else if (std::fabs(va) <= pspt)
                    va = 0.0;
                if (std::fabs(vb - 1.0) <= pspt)
                    vb = 1.0;
                else if (std::fabs(vb) <= pspt)
                    vb = 0.0;
                else if (std::fabs(vb - 2.0) <= pspt)
                    vb = 2.0;
                ws->chain_start = ws->num_points;
                if (const int status = interval_chain(Uw, va, vb))
                    return status;
                if (const int status = gdx__FacetEndChain(false))
                    return status;
                flags.push_back(f0);
                flags.push_back(f1);
                i += 2;
                continue;
            }
            if (std::fabs(va) <= pspt)
                va = 0.0;
            else if (va > 2.0)
                va = 2.0;
            const bool join = i + 4 < nh && std::fabs(h[i + 3].s - h[i + 2].s) <= itol && edge_on_line_at(line_keys, va);
            if (join) {
                double vb = v_at(h[i + 2].s);
                if (std::fabs(vb) <= itol)
                    vb = 0.0;
                else if (vb > 2.0)
                    vb = 2.0;
                ws->chain_start = ws->num_points;
                if (const int status = interval_chain(Uw, va, vb))
                    return status;
                if (const int status = gdx__FacetEndChain(!first))
                    return status;
                flags.push_back(-1);
                flags.push_back(-1);
                mark = 0;
                i += 4;
                continue;
            }
            if (const int status = touch_chain(Uw, va))
                return status;
            if (const int status = gdx__FacetEndChain(false))
                return status;
            flags.push_back(f0);
            flags.push_back(f1);
            mark = 1;
            i += 2;
        }
        if (const int status = stitch(col_point, col_chain, flags, prev_mark, mark))
            return status;
        last_first_mark = prev_mark;
        prev_mark = mark;
        left_point = col_point;
        left_chain = col_chain;
        left_flags.clear();
        for (int f : flags)
            left_flags.push_back(f < 0 ? f : 1 - f);
        return 0;
    }

    int run();
};

int Mesher::run()
{
    const int n = L.total;
    keys.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        keys[i] = {L.uv[2 * i], L.uv[2 * i + 1], static_cast<double>(i)};
    std::stable_sort(keys.begin(), keys.end(), [](const gdx_FacetKey &a, const gdx_FacetKey &b) { return a.u < b.u; });
    const double g = du < pspt ? 100.0 * du : du;

    // Left edge.
    int j = 1;
    while (j < n && !(keys[j].u - keys[0].u > g || (key_index(keys[j]) >= m && keys[j].u != keys[0].u)))
        ++j;
    if (j >= n)
        j = 1;
    const int left_n = j;
    for (int q = 1; q < left_n; ++q)
        keys[q].u = keys[0].u;
    gdx__FacetSortLeftEdgeKeys(left_n, 0, left_n - 1, dv, m, keys.data());

    // Right edge.
    const int last = n - 1;
    int right_first = left_n;
    for (int k = n - 2; k >= left_n; --k)
        if (keys[last].u - keys[k].u > g || (key_index(keys[k]) >= m && keys[k].u != keys[last].u)) {
            right_first = k + 1;
            break;
        }
    for (int q = right_first + 1; q <= last; ++q)
        keys[q].u = keys[right_first].u;
    const int right_n = last - right_first + 1;
    gdx__FacetSortRightEdgeKeys(right_n, right_first, last, dv, m, keys.data());

    if (!ws->pairs)
        if (const int status = gdx__ApproxAllocStrips())
            return status;
    if (const int status = gdx__ApproxEnsureCapacity(0, left_n))
        return status;
    left_point = ws->num_points;
    left_chain = ws->num_chains;
    if (const int status = gdx__FacetCopyFirstChain(left_n, 0, left_n - 1, pspt, m, keys.data(), L.uv, L.model))
        return status;
    ws->chain_start = ws->num_points;
    left_flags.assign(2 * static_cast<std::size_t>(ws->num_chains - left_chain), 1);

    // Grid lines through the keys between the two edges.
    int last_line = left_n - 1;
    for (int k = left_n; k < right_first; ++k) {
        const double gap = keys[k].u - keys[last_line].u;
        const bool draw = gap > du || (L.nloops > 1 && gap > zero && k + 1 < n &&
                                       std::abs(key_index(keys[k]) - key_index(keys[k + 1])) > 1);
        if (!draw)
            continue;
        int group_end = k;
        while (group_end + 1 < right_first && std::fabs(keys[group_end + 1].u - keys[k].u) <= du)
            ++group_end;
        const double U = keys[group_end].u;
        if (group_end > k)
            for (int q = k; q <= group_end; ++q) {
                keys[q].u = U;
                L.uv[2 * key_index(keys[q])] = U;
            }
        last_line = k;
        if (const int status = line(k, U))
            return status;
    }

    // Right edge column.
    const int col_point = ws->num_points, col_chain = ws->num_chains;
    const gdx_FacetKey &r0 = keys[right_first];
    if (right_n == 2 && 2.0 - r0.u >= 0.0 && 2.0 - r0.u <= itol && std::fabs(keys[last].v - r0.v) >= pspt) {
        ws->chain_start = ws->num_points;
        if (const int status = iso_piece(1.0, r0.v, keys[last].v, 0.0))
            return status;
        if (const int status = densify_chain(col_point))
            return status;
        if (const int status = gdx__FacetEndChain(false))
            return status;
    } else {
        if (const int status = gdx__ApproxEnsureCapacity(0, right_n))
            return status;
        if (const int status = gdx__FacetCopyChainPoints(right_n, right_first, last, dv, m, keys.data(), L.uv, L.model))
            return status;
    }
    const std::vector<int> right_flags(2 * static_cast<std::size_t>(ws->num_chains - col_chain), 1);
    return stitch(col_point, col_chain, right_flags, last_first_mark, 0);
}

} // namespace

int gdx__FacetMeshLoops(db_ptr surface, gdx__FacetLoops &L)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (L.nloops < 1 || !L.counts || !L.uv || !L.model || L.counts[0] < 3)
        return mpm_IssueMessage(0, GDX_ZEROAREASURFACE, MPM_ERROR);
    const int points0 = ws->num_points;
    // aux_flag and point_type are put back on every path, a failure too.
    struct Restore {
        gdx_ApproxWorkspace *ws;
        int type, aux;
        ~Restore()
        {
            ws->aux_flag = aux;
            ws->point_type = type;
        }
    } restore{ws, ws->point_type, ws->aux_flag};
    ws->aux_flag = 0;

    Mesher mesh(surface, L, ws);
    mesh.zero = gdx_Tolerances->ZERO_TOL;
    mesh.itol = gdx_Tolerances->INTERSECT_TOL;
    mesh.pspt = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    gdx__FacetParmStepsForTol(0, surface, L.min, L.max, &mesh.du, &mesh.dv);
    if (const int status = outer_to_front(L))
        return status;
    if (const int status = orient_loops(L))
        return status;
    if (const int status = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
        return status;
    if (ws->method == GDX_TOLERANCE) {
        double hu = 0.0, hv = 0.0;
        if (const int status = bending_steps(surface, L, ws->tolerance, &hu, &hv))
            return status;
        if (hu < L.extent[0] || hv < L.extent[1])
            if (const int status = densify_loops(surface, L, hu, hv, mesh.du < mesh.pspt ? 100.0 * mesh.du : mesh.du))
                return status;
        mesh.hv = hv < L.extent[1] ? hv : 0.0;
    }
    mesh.m = L.counts[0];
    mesh.starts = loop_starts(L);
    if (const int status = mesh.run())
        return status;
    ws->chain_start = points0;
    return 0;
}
