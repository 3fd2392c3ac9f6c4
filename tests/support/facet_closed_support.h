// facet_closed_support.h - closed NURB surfaces of revolution (cylinder, sphere, torus, a
// revolved cubic profile) with their exact geometry, trimming loops given unwrapped
// across the seams, and the independent checks of a triangle mesh on them: area,
// deviation, normals, degenerate triangles, and edges left open away from the trim.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "gdx_curve_support.h"
#include "gdx_surf_support.h"

namespace facet_closed_test {

using gdx_curve_test::Hom;
using gdx_curve_test::Vec3;
using gdx_surf_test::NurbDesc;
using UV = std::array<double, 2>;
constexpr double kPi = std::numbers::pi;

// A straight trimming segment in the parameter square.
struct Segment {
    UV a, b;
};
using SegLoop = std::vector<Segment>;

// A closed polyline given unwrapped (a value w above 1 is w - 1 reached across the seam)
// as segments of the square: each side is cut where it crosses u = 1 or v = 1 and every
// piece folded back, a piece's end on the seam keeping 1.0 and the next piece's start 0.0.
inline SegLoop Unwrapped(const std::vector<UV> &pts)
{
    SegLoop out;
    for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
        const UV p = pts[k], q = pts[k + 1];
        std::vector<double> cuts{0.0, 1.0};
        for (int c = 0; c < 2; ++c)
            for (double s : {1.0, 2.0})
                if ((p[c] - s) * (q[c] - s) < 0)
                    cuts.push_back((s - p[c]) / (q[c] - p[c]));
        std::sort(cuts.begin(), cuts.end());
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
            const double t0 = cuts[i], t1 = cuts[i + 1];
            if (t1 - t0 < 1e-15)
                continue;
            UV a, b;
            for (int c = 0; c < 2; ++c) {
                const double mid = p[c] + (q[c] - p[c]) * (t0 + t1) / 2;
                // A piece along a seam line keeps its unwrapped side (u = 1 stays 1).
                const double shift = (mid == std::floor(mid) && mid >= 1.0) ? mid - 1.0 : std::floor(mid);
                a[c] = (t0 == 0.0 ? p[c] : p[c] + (q[c] - p[c]) * t0) - shift;
                b[c] = (t1 == 1.0 ? q[c] : p[c] + (q[c] - p[c]) * t1) - shift;
                // Values on a seam line exactly.
                for (double *x : {&a[c], &b[c]})
                    if (std::fabs(*x - std::round(*x)) < 1e-14)
                        *x = std::round(*x);
            }
            out.push_back({a, b});
        }
    }
    return out;
}

// A surface of revolution about z: u turns about the axis (a rational quadratic full
// circle from the x axis), v runs along the profile (rho, z, weight) of the given degree
// and knots.
inline NurbDesc Revolved(int q, const std::vector<double> &V, const std::vector<std::array<double, 3>> &profile)
{
    const double h = std::sqrt(0.5);
    const double cx[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, cy[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    const double cw[9] = {1, h, 1, h, 1, h, 1, h, 1};
    NurbDesc d;
    d.p = 2;
    d.q = q;
    d.U = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    d.V = V;
    d.nu = 9;
    d.nv = static_cast<int>(profile.size());
    d.rational = true;
    for (const auto &pr : profile)
        for (int i = 0; i < 9; ++i) {
            const double w = cw[i] * pr[2];
            d.pts.push_back({pr[0] * cx[i] * w, pr[0] * cy[i] * w, pr[1] * w, w});
        }
    return d;
}

// A closed surface with its exact distance and unit normal (both for any point near it),
// its smallest radius of curvature and the area of the whole parameter square.
struct Exact {
    std::string name;
    NurbDesc desc;
    std::function<double(Vec3)> dist;
    std::function<Vec3(Vec3)> normal;
    double r_min = 1.0;
    double size = 1.0; // a length of the order of the surface's extent
    int v_closed = 0;  // closed in v as well as about the axis
};

inline Vec3 Unit(double x, double y, double z)
{
    const double n = std::sqrt(x * x + y * y + z * z);
    return {x / n, y / n, z / n};
}

inline Exact Cylinder(double r, double h)
{
    Exact e;
    e.name = "cylinder";
    e.desc = Revolved(1, {0, 0, 1, 1}, {{r, 0, 1}, {r, h, 1}});
    e.dist = [r](Vec3 p) { return std::fabs(std::hypot(p.x, p.y) - r); };
    e.normal = [](Vec3 p) { return Unit(p.x, p.y, 0); };
    e.r_min = r;
    e.size = std::max(r, h);
    return e;
}

// Poles at v = 0 (south) and v = 1 (north); v = 0.5 is the equator, v = 0.25 and 0.75
// the latitudes -45 and 45 degrees.
inline Exact Sphere(double R)
{
    const double h = std::sqrt(0.5);
    Exact e;
    e.name = "sphere";
    e.desc = Revolved(2, {0, 0, 0, 0.5, 0.5, 1, 1, 1}, {{0, -R, 1}, {R, -R, h}, {R, 0, 1}, {R, R, h}, {0, R, 1}});
    e.dist = [R](Vec3 p) { return std::fabs(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) - R); };
    e.normal = [](Vec3 p) { return Unit(p.x, p.y, p.z); };
    e.r_min = R;
    e.size = R;
    return e;
}

// v turns round the tube from its outer equator (z = 0, rho = R + r), upwards first.
inline Exact Torus(double R, double r)
{
    const double h = std::sqrt(0.5);
    Exact e;
    e.name = "torus";
    e.desc = Revolved(2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1},
                      {{R + r, 0, 1},
                       {R + r, r, h},
                       {R, r, 1},
                       {R - r, r, h},
                       {R - r, 0, 1},
                       {R - r, -r, h},
                       {R, -r, 1},
                       {R + r, -r, h},
                       {R + r, 0, 1}});
    e.dist = [R, r](Vec3 p) { return std::fabs(std::hypot(std::hypot(p.x, p.y) - R, p.z) - r); };
    e.normal = [R](Vec3 p) {
        const double rho = std::hypot(p.x, p.y);
        return Unit((rho - R) * p.x / rho, (rho - R) * p.y / rho, p.z);
    };
    e.r_min = r;
    e.size = R + r;
    e.v_closed = 1;
    return e;
}

// The profile of the revolved case: a cubic Bezier (rho, z) that bulges out and in.
constexpr double kVase[4][2] = {{1.0, 0.0}, {1.8, 0.7}, {0.5, 1.4}, {1.0, 2.0}};
inline std::array<double, 2> VaseAt(double t, int derivative = 0)
{
    const double s = 1 - t;
    double b[4];
    if (derivative == 0) {
        b[0] = s * s * s, b[1] = 3 * s * s * t, b[2] = 3 * s * t * t, b[3] = t * t * t;
    } else {
        b[0] = -3 * s * s, b[1] = 3 * s * s - 6 * s * t, b[2] = 6 * s * t - 3 * t * t, b[3] = 3 * t * t;
    }
    std::array<double, 2> out{0, 0};
    for (int k = 0; k < 4; ++k) {
        out[0] += b[k] * kVase[k][0];
        out[1] += b[k] * kVase[k][1];
    }
    return out;
}
// The profile parameter nearest to (rho, z): dense samples, then golden-section.
inline double VaseNearest(double rho, double z)
{
    auto d2 = [&](double t) {
        const auto c = VaseAt(t);
        return (c[0] - rho) * (c[0] - rho) + (c[1] - z) * (c[1] - z);
    };
    int best = 0;
    const int n = 64;
    double best_d2 = d2(0.0);
    for (int k = 1; k <= n; ++k)
        if (const double dk = d2(k / double(n)); dk < best_d2)
            best = k, best_d2 = dk;
    double a = std::max(0.0, (best - 1) / double(n)), b = std::min(1.0, (best + 1) / double(n));
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int it = 0; it < 48; ++it) {
        const double c = b - g * (b - a), e = a + g * (b - a);
        if (d2(c) < d2(e))
            b = e;
        else
            a = c;
    }
    return (a + b) / 2;
}
inline Exact Vase()
{
    Exact e;
    e.name = "revolved cubic profile";
    std::vector<std::array<double, 3>> profile;
    for (const auto &p : kVase)
        profile.push_back({p[0], p[1], 1});
    e.desc = Revolved(3, {0, 0, 0, 0, 1, 1, 1, 1}, profile);
    e.dist = [](Vec3 p) {
        const double rho = std::hypot(p.x, p.y);
        const auto c = VaseAt(VaseNearest(rho, p.z));
        return std::hypot(c[0] - rho, c[1] - p.z);
    };
    e.normal = [](Vec3 p) {
        const double rho = std::hypot(p.x, p.y);
        const auto d = VaseAt(VaseNearest(rho, p.z), 1);
        // The meridian normal (dz, -drho) turned about the axis.
        return Unit(d[1] * p.x / rho, d[1] * p.y / rho, -d[0]);
    };
    e.r_min = 0.3; // the profile's tightest bend
    e.size = 2.0;
    return e;
}
// The area of the whole revolved profile, 2 pi int rho |c'| dt (Simpson, 4000 pieces).
inline double VaseArea()
{
    const int n = 4000;
    double s = 0;
    for (int k = 0; k <= n; ++k) {
        const double t = k / double(n);
        const auto c = VaseAt(t), d = VaseAt(t, 1);
        const double f = c[0] * std::hypot(d[0], d[1]);
        s += f * (k == 0 || k == n ? 1 : (k % 2 ? 4 : 2));
    }
    return 2 * kPi * s / (3.0 * n);
}

// ---- the checks of a triangle mesh ----

struct Tri {
    Vec3 a, b, c;
};

struct MeshReport {
    int triangles = 0;
    double area = 0.0;      // model-space area
    double deviation = 0.0; // largest distance of a triangle point from the surface
    double worst_angle = 0.0; // degrees between a triangle's normal and the surface's at its centre
    double min_area = 1e300;
    int flipped = 0;  // normals on the other side than the first triangle's
    int open = 0;     // edges of one triangle away from the trimming loops
    int overlaps = 0; // edges of more than two triangles
};

inline Vec3 VSub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 VCross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double VDot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The distance of p from the trimming loops: each segment's surface curve searched by
// samples and golden-section.
inline double TrimDistance(const NurbDesc &d, const std::vector<SegLoop> &loops, Vec3 p)
{
    double best = 1e300;
    for (const SegLoop &l : loops)
        for (const Segment &s : l) {
            auto at = [&](double t) {
                const double u = s.a[0] + (s.b[0] - s.a[0]) * t, v = s.a[1] + (s.b[1] - s.a[1]) * t;
                return gdx_curve_test::Dist(gdx_surf_test::RefPoint(d, u, v), p);
            };
            // Every local minimum of the samples refined (a closed segment's two ends
            // are one point).
            const int n = 24;
            double f[n + 1];
            for (int k = 0; k <= n; ++k)
                f[k] = at(k / double(n));
            for (int k = 0; k <= n; ++k) {
                if ((k > 0 && f[k - 1] < f[k]) || (k < n && f[k + 1] < f[k]))
                    continue;
                double a = std::max(0.0, (k - 1) / double(n)), b = std::min(1.0, (k + 1) / double(n));
                const double g = (std::sqrt(5.0) - 1) / 2;
                for (int it = 0; it < 40; ++it) {
                    const double c = b - g * (b - a), e = a + g * (b - a);
                    if (at(c) < at(e))
                        b = e;
                    else
                        a = c;
                }
                best = std::min({best, f[k], at((a + b) / 2)});
            }
        }
    return best;
}

// The checks of the triangles on the exact surface trimmed by the loops at tolerance tol.
// Corners that coincide (within 1e-9 of the size) are one vertex, so a seam's two sides
// share their edges when no crack separates them.
inline MeshReport CheckMesh(const std::vector<Tri> &tris, const Exact &e, const std::vector<SegLoop> &loops,
                            double tol)
{
    MeshReport r;
    r.triangles = static_cast<int>(tris.size());
    const double snap = 1e-9 * e.size;
    std::map<std::tuple<long long, long long, long long>, int> cells;
    std::vector<Vec3> vertices;
    auto vertex = [&](Vec3 p) {
        const long long k[3] = {std::llround(p.x / snap / 4), std::llround(p.y / snap / 4), std::llround(p.z / snap / 4)};
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy)
                for (long long dz = -1; dz <= 1; ++dz) {
                    const auto it = cells.find({k[0] + dx, k[1] + dy, k[2] + dz});
                    if (it != cells.end() && gdx_curve_test::Dist(vertices[it->second], p) <= snap)
                        return it->second;
                }
        const int id = static_cast<int>(vertices.size());
        vertices.push_back(p);
        cells[{k[0], k[1], k[2]}] = id;
        return id;
    };
    std::map<std::pair<int, int>, int> edges;
    int first_side = 0;
    for (std::size_t t = 0; t < tris.size(); ++t) {
        const Tri &T = tris[t];
        const Vec3 n = VCross(VSub(T.b, T.a), VSub(T.c, T.a));
        const double area = gdx_curve_test::Norm(n) / 2;
        r.area += area;
        r.min_area = std::min(r.min_area, area);
        const Vec3 centre{(T.a.x + T.b.x + T.c.x) / 3, (T.a.y + T.b.y + T.c.y) / 3, (T.a.z + T.b.z + T.c.z) / 3};
        if (area > 0) {
            const double c = VDot(n, e.normal(centre)) / (2 * area);
            const int side = c > 0 ? 1 : -1;
            if (first_side == 0)
                first_side = side;
            else if (side != first_side)
                ++r.flipped;
            r.worst_angle = std::max(r.worst_angle, std::acos(std::min(1.0, std::fabs(c))) * 180 / kPi);
        }
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; i + j <= 4; ++j) {
                const double l[3] = {i / 4.0, j / 4.0, 1.0 - (i + j) / 4.0};
                const Vec3 q{l[0] * T.a.x + l[1] * T.b.x + l[2] * T.c.x, l[0] * T.a.y + l[1] * T.b.y + l[2] * T.c.y,
                             l[0] * T.a.z + l[1] * T.b.z + l[2] * T.c.z};
                r.deviation = std::max(r.deviation, e.dist(q));
            }
        const int id[3] = {vertex(T.a), vertex(T.b), vertex(T.c)};
        for (int k = 0; k < 3; ++k) {
            const int a = id[k], b = id[(k + 1) % 3];
            if (a != b)
                ++edges[{std::min(a, b), std::max(a, b)}];
        }
    }
    for (const auto &[edge, uses] : edges) {
        if (uses > 2)
            ++r.overlaps;
        if (uses == 1) {
            const Vec3 a = vertices[edge.first], b = vertices[edge.second];
            const Vec3 mid{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
            if (TrimDistance(e.desc, loops, mid) > 2 * tol + 1e-9 * e.size)
                ++r.open;
        }
    }
    return r;
}

} // namespace facet_closed_test

namespace facet_closed_test {

// The closed-surface cases: a surface, its trimming loops (parameter lines) and the exact
// area of the trimmed surface.
struct ClosedCase {
    std::string name;
    Exact surface;
    std::vector<SegLoop> loops;
    double area;
};

// A rectangle unwrapped, counter-clockwise unless cw.
inline SegLoop Box(double u0, double v0, double u1, double v1, bool cw = false)
{
    if (cw)
        return Unwrapped({{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}});
    return Unwrapped({{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}});
}

inline std::vector<ClosedCase> ClosedCases()
{
    const double s2 = std::sqrt(2.0);
    const double R = 3.0, r = 1.0;
    return {
        {"full cylinder band", Cylinder(1, 2), {Box(0, 0, 1, 1)}, 4 * kPi},
        {"cylinder with a hole across the seam", Cylinder(1, 2),
         {Box(0, 0, 1, 1), Box(0.875, 0.25, 1.125, 0.75, true)}, 4 * kPi - kPi / 2},
        {"cylinder patch across the seam", Cylinder(1, 2), {Box(0.75, 0, 1.25, 1)}, 2 * kPi},
        {"sphere with both poles", Sphere(1), {Box(0, 0, 1, 1)}, 4 * kPi},
        {"sphere with its north cap removed", Sphere(1), {Box(0, 0, 1, 0.75)}, 2 * kPi * (1 + s2 / 2)},
        {"torus with a hole", Torus(R, r), {Box(0.125, 0.125, 0.375, 0.375, true)},
         4 * kPi * kPi * R * r - r * (kPi / 2) * R * (kPi / 2)},
        {"torus with a hole across both seams", Torus(R, r), {Box(0.875, 0.875, 1.125, 1.125, true)},
         4 * kPi * kPi * R * r - r * (kPi / 2) * (R * kPi / 2 + r * s2)},
        {"revolved cubic profile", Vase(), {Box(0, 0, 1, 1)}, VaseArea()},
    };
}

} // namespace facet_closed_test
