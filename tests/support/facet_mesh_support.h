// facet_mesh_support.h - surfaces, trimmed domains and mesh readers for the tests of the
// trimmed-domain mesh: bilinear and bicubic NURB surfaces on 0..1, loops given as uv
// polygons, the triangles of a workspace's strips, and the independent checks on them
// (polygon areas, containment, crossings, deviation from the surface).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "eam.h"
#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_facet_private.h"
#include "topology_support.h"

namespace facet_mesh_test {

using gdx_surf_test::NurbDesc;
using UV = std::array<double, 2>;
using UVLoop = std::vector<UV>; // closed: the last point repeats the first
using Domain = std::vector<UVLoop>;

inline UVLoop Rect(double u0, double v0, double u1, double v1, bool ccw = true)
{
    UVLoop l = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}};
    if (!ccw)
        return {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    return l;
}
// A circle of n chords, counter-clockwise unless cw.
inline UVLoop Circle(double cu, double cv, double r, int n, bool cw = false)
{
    UVLoop l;
    for (int i = 0; i <= n; ++i) {
        const double a = 2.0 * M_PI * (i % n) / n * (cw ? -1.0 : 1.0);
        l.push_back({cu + r * std::cos(a), cv + r * std::sin(a)});
    }
    return l;
}
inline UVLoop Reversed(UVLoop l) { return UVLoop(l.rbegin(), l.rend()); }

inline double LoopArea(const UVLoop &l)
{
    double a = 0.0;
    for (std::size_t i = 0; i + 1 < l.size(); ++i)
        a += l[i][0] * l[i + 1][1] - l[i + 1][0] * l[i][1];
    return 0.5 * a;
}
// Outer area minus the holes' areas.
inline double DomainArea(const Domain &d)
{
    double a = std::fabs(LoopArea(d[0]));
    for (std::size_t k = 1; k < d.size(); ++k)
        a -= std::fabs(LoopArea(d[k]));
    return a;
}
// Even-odd containment over all loops.
inline bool Inside(const Domain &d, double u, double v)
{
    bool in = false;
    for (const UVLoop &l : d)
        for (std::size_t i = 0; i + 1 < l.size(); ++i) {
            const UV &a = l[i], &b = l[i + 1];
            if ((a[1] > v) != (b[1] > v) && u < a[0] + (v - a[1]) * (b[0] - a[0]) / (b[1] - a[1]))
                in = !in;
        }
    return in;
}
// The distance of a from the line through p and q.
inline double LineDistance(const UV &a, const UV &p, const UV &q)
{
    const double du = q[0] - p[0], dv = q[1] - p[1];
    const double len = std::sqrt(du * du + dv * dv);
    return len > 0.0 ? std::fabs(du * (a[1] - p[1]) - dv * (a[0] - p[0])) / len : 0.0;
}
// Whether segments pq and rs cross with every end more than slack from the other's line
// (touching, and crossings shallower than slack, do not count).
inline bool ProperCross(const UV &p, const UV &q, const UV &r, const UV &s, double slack)
{
    auto orient = [](const UV &a, const UV &b, const UV &c) {
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    };
    const double d1 = orient(p, q, r), d2 = orient(p, q, s), d3 = orient(r, s, p), d4 = orient(r, s, q);
    if (!(((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))))
        return false;
    return LineDistance(r, p, q) > slack && LineDistance(s, p, q) > slack && LineDistance(p, r, s) > slack &&
           LineDistance(q, r, s) > slack;
}
// The distance of (u, v) from the nearest loop edge.
inline double BoundaryDistance(const Domain &d, double u, double v)
{
    double best = 1e300;
    for (const UVLoop &l : d)
        for (std::size_t i = 0; i + 1 < l.size(); ++i) {
            const double du = l[i + 1][0] - l[i][0], dv = l[i + 1][1] - l[i][1];
            const double len2 = du * du + dv * dv;
            double t = len2 > 0.0 ? ((u - l[i][0]) * du + (v - l[i][1]) * dv) / len2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            const double x = l[i][0] + t * du - u, y = l[i][1] + t * dv - v;
            best = std::min(best, std::sqrt(x * x + y * y));
        }
    return best;
}
inline double Perimeter(const Domain &d)
{
    double p = 0.0;
    for (const UVLoop &l : d)
        for (std::size_t i = 0; i + 1 < l.size(); ++i)
            p += std::hypot(l[i + 1][0] - l[i][0], l[i + 1][1] - l[i][1]);
    return p;
}

// One case of the tables of surfaces and trimmed domains.
struct SurfaceCase {
    const char *name;
    NurbDesc surf;
    Domain domain;
};

struct Tri {
    int a, b, c;
};

// The triangles of the strips of the current workspace: consecutive pairs (A, B) and
// (D, C) bound the cell A, B, C, D (left column A, D, right column B, C), a triangle when
// one side repeats its point; a quadrilateral is read as A, B, C and A, C, D. A triangle
// two of whose corners are one point (as the polygon shell leaves them out) is dropped.
inline std::vector<Tri> StripTriangles()
{
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    auto same = [&](int a, int b) {
        return std::fabs(ws->parms[a][0] - ws->parms[b][0]) <= 1e-12 &&
               std::fabs(ws->parms[a][1] - ws->parms[b][1]) <= 1e-12;
    };
    std::vector<Tri> all, out;
    int from = 0;
    for (int s = 0; s < ws->num_strips; ++s) {
        const int to = ws->strip_ends[s];
        for (int k = from; k + 1 < to; ++k) {
            const int A = ws->pairs[k].first, B = ws->pairs[k].second;
            const int D = ws->pairs[k + 1].first, C = ws->pairs[k + 1].second;
            if (A == D && B == C)
                continue;
            if (A == D)
                all.push_back({A, B, C});
            else if (B == C)
                all.push_back({A, B, D});
            else {
                all.push_back({A, B, C});
                all.push_back({A, C, D});
            }
        }
        from = to;
    }
    for (const Tri &t : all)
        if (!same(t.a, t.b) && !same(t.b, t.c) && !same(t.a, t.c))
            out.push_back(t);
    return out;
}

inline UV ParmOf(int p)
{
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    return {ws->parms[p][0], ws->parms[p][1]};
}
inline double SignedArea(const Tri &t)
{
    const UV a = ParmOf(t.a), b = ParmOf(t.b), c = ParmOf(t.c);
    return 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
}

// What the checks found on a mesh.
struct MeshReport {
    int triangles = 0;
    double area = 0.0;          // sum of the triangles' uv areas
    double min_area = 1e300;    // smallest signed uv area
    int outside = 0;            // centroids outside the domain
    int crossings = 0;          // triangle edges crossing a loop edge
    double deviation = 0.0;     // largest model distance at centroids and edge midpoints
    double point_error = 0.0;   // largest distance of a mesh point from S(its uv)
};

class MeshModel : public topology_test::TopologyModel {
protected:
    double mspt_ = 0.0; // the point tolerance of the last Mesh call
    void TearDown() override
    {
        while (gdx_ApproxWorkspaceStack)
            gdx_FreeApproxWorkspace();
        TopologyModel::TearDown();
    }
    static NurbDesc Bilinear(const gdx_curve_test::Vec3 &p00, const gdx_curve_test::Vec3 &p10,
                             const gdx_curve_test::Vec3 &p01, const gdx_curve_test::Vec3 &p11)
    {
        NurbDesc d;
        d.p = d.q = 1;
        d.U = d.V = {0, 0, 1, 1};
        d.nu = d.nv = 2;
        d.pts = {{p00.x, p00.y, p00.z, 1}, {p10.x, p10.y, p10.z, 1}, {p01.x, p01.y, p01.z, 1}, {p11.x, p11.y, p11.z, 1}};
        return d;
    }
    // A bicubic patch of 6 x 6 control points over the unit square, its heights a bump
    // field of the given amplitude.
    static NurbDesc Bicubic(double amplitude)
    {
        NurbDesc d;
        d.p = d.q = 3;
        d.U = d.V = {0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1};
        d.nu = d.nv = 6;
        for (int j = 0; j < 6; ++j)
            for (int i = 0; i < 6; ++i) {
                const double z = amplitude * std::sin(1.3 * i + 0.4) * std::cos(0.9 * j - 0.3);
                d.pts.push_back({i / 5.0, j / 5.0, z, 1});
            }
        return d;
    }

    // Loops of the domain in the form of the boundary pass, model points on the surface.
    void MakeLoops(db_ptr surface, const Domain &d, gdx__FacetLoops &L, int outer = -1)
    {
        std::vector<int> counts;
        std::vector<double> uv, model;
        for (const UVLoop &l : d) {
            counts.push_back(static_cast<int>(l.size()));
            for (const UV &p : l) {
                uv.push_back(p[0]);
                uv.push_back(p[1]);
                double x[3];
                EXPECT_EQ(gdx_EvalSurfPoint(GDX_NORMALISED, surface, p[0], p[1], x), 0);
                model.insert(model.end(), x, x + 3);
            }
        }
        L.nloops = static_cast<int>(d.size());
        L.total = static_cast<int>(uv.size() / 2);
        L.counts = static_cast<int *>(std::malloc(counts.size() * sizeof(int)));
        L.uv = static_cast<double *>(std::malloc(uv.size() * sizeof(double)));
        L.model = static_cast<double *>(std::malloc(model.size() * sizeof(double)));
        std::copy(counts.begin(), counts.end(), L.counts);
        std::copy(uv.begin(), uv.end(), L.uv);
        std::copy(model.begin(), model.end(), L.model);
        L.outer = outer;
        mth_UpdateBox(0, 2, L.total, L.uv, L.min, L.max);
        L.extent[0] = L.max[0] - L.min[0];
        L.extent[1] = L.max[1] - L.min[1];
    }
    // A curve-bounded surface on the surface whose bounds are the domain's loops, each
    // edge an edge curve holding only its parameter line (explicit outer bound first).
    db_ptr Cbs(db_ptr surface, const Domain &d)
    {
        std::vector<db_ptr> loops;
        for (const UVLoop &l : d) {
            std::vector<db_ptr> edges;
            for (std::size_t i = 0; i + 1 < l.size(); ++i) {
                const db_ptr parm = ParmLine(l[i][0], l[i][1], l[i + 1][0], l[i + 1][1]);
                db_ptr ec = 0;
                EXPECT_EQ(gcr_EdgeCurve2(0, 0, 0, 1, &surface, 1, &parm, 0, model_, &ec), 0);
                edges.push_back(ec);
            }
            loops.push_back(Loop(edges, std::vector<int>(edges.size(), 1)));
        }
        db_ptr cbs = 0;
        EXPECT_EQ(gcr_CurveBoundedSurf2(0, 0, surface, 0, 1, static_cast<int>(loops.size()), loops.data(), model_,
                                        &cbs),
                  0);
        return cbs;
    }
    static int OpenWorkspace(double tol)
    {
        eam_Desc desc{};
        gdx__ApproxListSpec(0, &desc);
        if (const int status = gdx_NewApproxWorkspace(GDX_APPROX_NESTED, -1, -1, 0, &desc))
            return status;
        return gdx_SetApproxTolerance(tol);
    }
    // Meshes the domain on the surface in a fresh workspace at tol (the point tolerance
    // lowered as the driver does); the workspace stays open for the checks.
    int Mesh(db_ptr surface, const Domain &d, double tol, int outer = -1)
    {
        while (gdx_ApproxWorkspaceStack)
            gdx_FreeApproxWorkspace();
        EXPECT_EQ(OpenWorkspace(tol), 0);
        const gdx__ApproxPointTolGuard point_tol(tol);
        mspt_ = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
        gdx__FacetLoops L;
        MakeLoops(surface, d, L, outer);
        return gdx__FacetMeshLoops(surface, L);
    }

    // The checks of the mesh in the current workspace against the domain and the surface.
    // slack (parameter units) is how far the mesh may move boundary points onto its grid
    // lines: centroids outside the domain by less, and crossings shallower, are not
    // counted.
    static MeshReport Check(const NurbDesc &surf, const Domain &d, double slack = 1e-12)
    {
        MeshReport r;
        const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
        const std::vector<Tri> tris = StripTriangles();
        r.triangles = static_cast<int>(tris.size());
        auto model = [&](int p) { return gdx_curve_test::Vec3{ws->points[p][0], ws->points[p][1], ws->points[p][2]}; };
        auto dist = [](const gdx_curve_test::Vec3 &a, const gdx_curve_test::Vec3 &b) {
            return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
        };
        for (int p = 0; p < ws->num_points; ++p) {
            const UV q = ParmOf(p);
            r.point_error = std::max(r.point_error, dist(model(p), gdx_surf_test::RefPoint(surf, q[0], q[1])));
        }
        for (const Tri &t : tris) {
            const double a = SignedArea(t);
            r.area += a;
            r.min_area = std::min(r.min_area, a);
            const int c[3] = {t.a, t.b, t.c};
            const UV cen = {(ParmOf(t.a)[0] + ParmOf(t.b)[0] + ParmOf(t.c)[0]) / 3,
                            (ParmOf(t.a)[1] + ParmOf(t.b)[1] + ParmOf(t.c)[1]) / 3};
            if (!Inside(d, cen[0], cen[1]) && BoundaryDistance(d, cen[0], cen[1]) > slack)
                ++r.outside;
            // Points of the facet at barycentric weights: centre and edge midpoints.
            const double w[4][3] = {{1.0 / 3, 1.0 / 3, 1.0 / 3}, {0.5, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}};
            for (const auto &wt : w) {
                gdx_curve_test::Vec3 x{0, 0, 0};
                UV q{0, 0};
                for (int k = 0; k < 3; ++k) {
                    const gdx_curve_test::Vec3 m = model(c[k]);
                    x.x += wt[k] * m.x;
                    x.y += wt[k] * m.y;
                    x.z += wt[k] * m.z;
                    q[0] += wt[k] * ParmOf(c[k])[0];
                    q[1] += wt[k] * ParmOf(c[k])[1];
                }
                r.deviation = std::max(r.deviation, dist(x, gdx_surf_test::RefPoint(surf, q[0], q[1])));
            }
            for (int e = 0; e < 3; ++e) {
                const UV p = ParmOf(c[e]), q = ParmOf(c[(e + 1) % 3]);
                for (const UVLoop &l : d)
                    for (std::size_t i = 0; i + 1 < l.size(); ++i)
                        if (ProperCross(p, q, l[i], l[i + 1], slack))
                            ++r.crossings;
            }
        }
        return r;
    }
};

} // namespace facet_mesh_test
