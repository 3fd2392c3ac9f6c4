// gpj_nurb_proj_support.h - NURB curves and surfaces with exactly known geometry for the
// tests of curve projection onto NURB surfaces: a bicubic graph surface, a closed cylinder,
// a sphere with poles, circular arcs on them, and the distance of a point from a curve by
// dense sampling and refinement.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "gdx_surf_support.h"

namespace gpj_nurb_test {

using gdx_curve_test::Hom;
using gdx_curve_test::Vec3;
using gdx_surf_test::NurbDesc;

inline const double kPi = std::acos(-1.0);

// The cubic of the graph surface along u and along v.
inline double Cu(double u) { return 0.3 * u * u * u - 0.2 * u; }
inline double Cv(double v) { return 0.3 * v; }

// S(u, v) = (u, v, Cu(u) + Cv(v)) on [0, 1]^2: a bicubic Bezier patch. Its Bezier points
// follow from the power forms: x = u and y = v are linear (points at thirds), and the
// graph function is a sum of a cubic in u and a linear function of v, so that a curve
// with u linear and v quadratic in its parameter is a cubic on the surface.
inline NurbDesc Graph()
{
    // Bezier ordinates of Cu (0.3 u^3 - 0.2 u) and Cv (0.3 v).
    const double bu[4] = {0.0, -0.2 / 3.0, -0.4 / 3.0, 0.1};
    const double bv[4] = {0.0, 0.1, 0.2, 0.3};
    NurbDesc d;
    d.p = d.q = 3;
    d.U = d.V = {0, 0, 0, 0, 1, 1, 1, 1};
    d.nu = d.nv = 4;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            d.pts.push_back({i / 3.0, j / 3.0, bu[i] + bv[j], 1.0});
    return d;
}
inline Vec3 GraphPoint(double u, double v) { return {u, v, Cu(u) + Cv(v)}; }

// The unit circle as a closed rational quadratic over [0, 4] (nine points).
inline std::vector<Hom> Ring(double r, double z, double weight = 1.0)
{
    const double w = std::sqrt(0.5);
    const double xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    std::vector<Hom> out;
    for (int i = 0; i < 9; ++i) {
        const double wi = (i % 2 ? w : 1.0) * weight;
        out.push_back({wi * r * xy[i][0], wi * r * xy[i][1], wi * z, wi});
    }
    return out;
}
inline const std::vector<double> kRingKnots = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};

// The cylinder of radius 1 from z = 0 to z = 2, u around (closed, [0, 4]), v along z.
inline NurbDesc Cylinder()
{
    NurbDesc d;
    d.p = 2;
    d.q = 1;
    d.U = kRingKnots;
    d.V = {0, 0, 2, 2};
    d.nu = 9;
    d.nv = 2;
    d.rational = true;
    for (double z : {0.0, 2.0})
        for (const Hom &h : Ring(1.0, z))
            d.pts.push_back(h);
    return d;
}

// The unit sphere: u around ([0, 4], closed), v from the south pole (v = 0) to the north
// pole (v = 2) along two quarter meridians.
inline NurbDesc Sphere()
{
    const double w = std::sqrt(0.5);
    NurbDesc d;
    d.p = 2;
    d.q = 2;
    d.U = kRingKnots;
    d.V = {0, 0, 0, 1, 1, 2, 2, 2};
    d.nu = 9;
    d.nv = 5;
    d.rational = true;
    const double prof[5][3] = {{0, -1, 1}, {1, -1, w}, {1, 0, 1}, {1, 1, w}, {0, 1, 1}}; // r, z, weight
    for (const auto &p : prof) {
        const std::vector<Hom> ring = Ring(1.0, 0.0);
        for (const Hom &h : ring) {
            const double wr = h.w * p[2];
            // ring points are (w r x, w r y, 0, w) with r = 1: scale by the profile radius.
            d.pts.push_back({h.wx * p[0] * p[2], h.wy * p[0] * p[2], wr * p[1], wr});
        }
    }
    return d;
}

// The Bezier ordinates of the polynomial sum a[i] t^i (degree a.size() - 1).
inline std::vector<double> PowerToBezier(const std::vector<double> &a)
{
    const int n = static_cast<int>(a.size()) - 1;
    auto binom = [](int m, int k) {
        double r = 1;
        for (int i = 1; i <= k; ++i)
            r = r * (m - k + i) / i;
        return r;
    };
    std::vector<double> b(a.size(), 0.0);
    for (int k = 0; k <= n; ++k)
        for (int i = 0; i <= k; ++i)
            b[k] += binom(k, i) / binom(n, i) * a[i];
    return b;
}

// The cubic on the graph surface over [0, 1]: u = t, v = 0.1 + 0.3 t + 0.4 t^2 (a
// parabola in the parameter plane), as Bezier points.
inline std::vector<Hom> GraphCubic()
{
    const std::vector<double> x = PowerToBezier({0, 1, 0, 0});
    const std::vector<double> y = PowerToBezier({0.1, 0.3, 0.4, 0});
    const std::vector<double> z = PowerToBezier({0.03, -0.2 + 0.09, 0.12, 0.3});
    std::vector<Hom> out;
    for (int k = 0; k < 4; ++k)
        out.push_back({x[k], y[k], z[k], 1.0});
    return out;
}
inline Vec3 GraphCubicPoint(double t)
{
    const double v = 0.1 + 0.3 * t + 0.4 * t * t;
    return GraphPoint(t, v);
}

// The distance of q from a curve c over [t0, t1]: the nearest of n samples, refined by
// golden-section search on the two intervals next to it.
inline double CurveDistance(const std::function<Vec3(double)> &c, double t0, double t1, const Vec3 &q, int n = 400)
{
    auto d2 = [&](double t) {
        const Vec3 p = c(t);
        return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z);
    };
    int best = 0;
    double bd = 1e300;
    for (int i = 0; i <= n; ++i) {
        const double v = d2(t0 + (t1 - t0) * i / n);
        if (v < bd)
            bd = v, best = i;
    }
    double a = t0 + (t1 - t0) * std::max(0, best - 1) / n, b = t0 + (t1 - t0) * std::min(n, best + 1) / n;
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    for (int k = 0; k < 80; ++k) {
        const double x1 = b - g * (b - a), x2 = a + g * (b - a);
        if (d2(x1) < d2(x2))
            b = x2;
        else
            a = x1;
    }
    return std::sqrt(std::min(bd, d2(0.5 * (a + b))));
}

// A point of a planar rational quadratic arc of angle 2 alpha (alpha < pi / 2) with center
// c, radius r, start direction e1 and second axis e2, as a function of the angle.
inline Vec3 ArcPoint(const Vec3 &c, double r, const Vec3 &e1, const Vec3 &e2, double angle)
{
    const double ca = std::cos(angle), sa = std::sin(angle);
    return {c.x + r * (ca * e1.x + sa * e2.x), c.y + r * (ca * e1.y + sa * e2.y), c.z + r * (ca * e1.z + sa * e2.z)};
}

} // namespace gpj_nurb_test
