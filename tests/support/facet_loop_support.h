// facet_loop_support.h - a fixture for tests of boundary loops: NURB surfaces over the
// unit parameter square with their reference evaluation, parameter lines, circles and
// cubics with their closed forms, edge curves and loops made of them, and the measures
// of a loop's chain against the exact geometry.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "gcr.h"
#include "gdx_facet_private.h"
#include "gdx_iso_support.h"

namespace facet_loop_test {

using gdx_curve_test::Dist;
using gdx_curve_test::Hom;
using gdx_curve_test::Vec3;
using gdx_iso_test::Chain;
using gdx_iso_test::SegmentDist;
using gdx_surf_test::NurbDesc;
using UV = std::array<double, 2>;
using UvCurve = std::function<UV(double)>; // the exact curve over [0, 1]
constexpr double kPi = std::numbers::pi;

// Surfaces over [0, 1] x [0, 1] (so stored parameters are the knot parameters).
inline NurbDesc Bilinear(Vec3 p00, Vec3 p10, Vec3 p01, Vec3 p11)
{
    NurbDesc d;
    d.p = d.q = 1;
    d.U = d.V = {0, 0, 1, 1};
    d.nu = d.nv = 2;
    for (const Vec3 &v : {p00, p10, p01, p11})
        d.pts.push_back({v.x, v.y, v.z, 1});
    return d;
}
// The tilted plane z = 0.25 x over 4 x 3.
inline NurbDesc Flat() { return Bilinear({0, 0, 0}, {4, 0, 1}, {0, 3, 0}, {4, 3, 1}); }
// A twisted bilinear patch.
inline NurbDesc Twisted() { return Bilinear({0, 0, 0}, {4, 0, 0}, {0, 3, 0}, {4, 3, 2.5}); }
// A bicubic Bezier patch over 3 x 3 with a bump; with collapsed, its row v = 0 is one point.
inline NurbDesc Bicubic(bool collapsed = false)
{
    NurbDesc d;
    d.p = d.q = 3;
    d.U = d.V = {0, 0, 0, 0, 1, 1, 1, 1};
    d.nu = d.nv = 4;
    const double z[4][4] = {{0, 0.3, 0.1, 0}, {0.2, 1.5, 1.2, 0.4}, {0.1, 1.1, 1.8, 0.3}, {0, 0.4, 0.2, 0.1}};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            if (collapsed && j == 0)
                d.pts.push_back({1.5, -0.5, 0, 1});
            else
                d.pts.push_back({static_cast<double>(i), static_cast<double>(j), z[j][i], 1});
        }
    return d;
}

inline Vec3 RefAt(const NurbDesc &d, const UV &uv) { return gdx_surf_test::RefPoint(d, uv[0], uv[1]); }

// Closed forms of the parameter curves.
inline UvCurve LineForm(UV a, UV b)
{
    return [a, b](double t) { return UV{a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])}; };
}
inline UvCurve CircleForm(UV c, double r, bool ccw)
{
    return [c, r, ccw](double t) {
        const double a = (ccw ? 1 : -1) * 2 * kPi * t;
        return UV{c[0] + r * std::cos(a), c[1] + r * std::sin(a)};
    };
}
// A cubic Bezier in parameter space, evaluated in Bernstein form.
inline UvCurve CubicForm(std::array<UV, 4> P)
{
    return [P](double t) {
        const double s = 1 - t, b[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
        UV out{0, 0};
        for (int k = 0; k < 4; ++k)
            for (int c = 0; c < 2; ++c)
                out[c] += b[k] * P[k][c];
        return out;
    };
}

// The largest distance of the surface image of the curves from the chain's chords: each
// curve sampled at n parameters, each sample against its nearest chord.
inline double ChordError(const NurbDesc &d, const Chain &c, const std::vector<UvCurve> &curves, int n = 800)
{
    double worst = 0.0;
    for (const UvCurve &curve : curves)
        for (int i = 0; i <= n; ++i) {
            const Vec3 q = RefAt(d, curve(static_cast<double>(i) / n));
            double best = std::numeric_limits<double>::max();
            for (std::size_t k = 0; k + 1 < c.size(); ++k)
                best = std::min(best, SegmentDist(q, c.p[k], c.p[k + 1]));
            worst = std::max(worst, best);
        }
    return worst;
}
// The largest distance of a chain's uv points from the curves (each sampled densely as a
// polyline in parameter space).
inline double OffCurves(const Chain &c, const std::vector<UvCurve> &curves, int n = 4000)
{
    double worst = 0.0;
    for (const auto &uv : c.uv) {
        double best = std::numeric_limits<double>::max();
        for (const UvCurve &curve : curves) {
            UV prev = curve(0.0);
            for (int i = 1; i <= n; ++i) {
                const UV next = curve(static_cast<double>(i) / n);
                best = std::min(best, SegmentDist({uv[0], uv[1], 0}, {prev[0], prev[1], 0}, {next[0], next[1], 0}));
                prev = next;
            }
        }
        worst = std::max(worst, best);
    }
    return worst;
}
// The largest distance of a chain's points from the surface at their parameters.
inline double OffSurface(const NurbDesc &d, const Chain &c)
{
    double worst = 0.0;
    for (std::size_t k = 0; k < c.size(); ++k)
        worst = std::max(worst, Dist(c.p[k], RefAt(d, c.uv[k])));
    return worst;
}
// The signed area of the chain's uv polygon.
inline double UvArea(const Chain &c)
{
    double a = 0.0;
    for (std::size_t k = 0; k + 1 < c.size(); ++k)
        a += c.uv[k][0] * c.uv[k + 1][1] - c.uv[k + 1][0] * c.uv[k][1];
    return a / 2;
}

class LoopModel : public gdx_iso_test::IsoModel {
protected:
    db_ptr Surf(const NurbDesc &d, int u_closed = 0) { return NurbSurf(d, nullptr, nullptr, u_closed); }

    // Parameter curves (planar in z = 0).
    db_ptr UvLine(UV a, UV b) { return Nurb(1, {0, 0, 1, 1}, {{a[0], a[1], 0, 1}, {b[0], b[1], 0, 1}}, false, true); }
    // The full circle as a rational quadratic of nine control points, from angle 0.
    db_ptr UvCircle(UV c, double r, bool ccw)
    {
        const double w = std::sqrt(0.5), s = ccw ? 1 : -1;
        const double xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
        std::vector<Hom> pts;
        for (int k = 0; k < 9; ++k) {
            const double wk = k % 2 ? w : 1.0;
            pts.push_back({wk * (c[0] + r * xy[k][0]), wk * (c[1] + s * r * xy[k][1]), 0, wk});
        }
        return Nurb(2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, pts, true, true);
    }
    db_ptr UvCubic(std::array<UV, 4> P)
    {
        std::vector<Hom> pts;
        for (const UV &q : P)
            pts.push_back({q[0], q[1], 0, 1});
        return Nurb(3, {0, 0, 0, 0, 1, 1, 1, 1}, pts, false, true);
    }

    db_ptr ParmEdge(db_ptr surface, db_ptr parm)
    {
        db_ptr ec = 0;
        EXPECT_EQ(gcr_EdgeCurve2(0, 0, 0, 1, &surface, 1, &parm, 0, model_, &ec), 0);
        return ec;
    }
    db_ptr ModelEdge(db_ptr surface, db_ptr mod_curve)
    {
        db_ptr ec = 0;
        EXPECT_EQ(gcr_EdgeCurve2(0, 0, mod_curve, 1, &surface, 0, nullptr, 1, model_, &ec), 0);
        return ec;
    }
    db_ptr Loop(const std::vector<db_ptr> &edges, std::vector<int> senses = {})
    {
        if (senses.empty())
            senses.assign(edges.size(), 1);
        db_ptr loop = 0;
        EXPECT_EQ(gcr_CompEdgeCurve2(0, 0, static_cast<int>(edges.size()), senses.data(), edges.data(), model_,
                                     &loop),
                  0);
        return loop;
    }
    // A loop of parameter curves on the surface.
    db_ptr ParmLoop(db_ptr surface, const std::vector<db_ptr> &parms)
    {
        std::vector<db_ptr> edges;
        for (db_ptr p : parms)
            edges.push_back(ParmEdge(surface, p));
        return Loop(edges);
    }
    // The parameter square's corners a (low) and b (high) as four lines, counter-clockwise.
    std::vector<db_ptr> UvRect(UV a, UV b)
    {
        return {UvLine(a, {b[0], a[1]}), UvLine({b[0], a[1]}, b), UvLine(b, {a[0], b[1]}), UvLine({a[0], b[1]}, a)};
    }
    static std::vector<UvCurve> RectForms(UV a, UV b)
    {
        return {LineForm(a, {b[0], a[1]}), LineForm({b[0], a[1]}, b), LineForm(b, {a[0], b[1]}),
                LineForm({a[0], b[1]}, a)};
    }

    // The chain one loop approximation appends, closed by gdx__ApproxCurveEntity.
    static Chain ApproxLoop(db_ptr loop, int flags = GDX_FACET_LOOP_CLOSED)
    {
        const int chains = Ws()->num_chains;
        Chain c = Appended([&] { return gdx__ApproxCurveEntity(flags, loop); });
        if (c.status == 0) {
            EXPECT_EQ(Ws()->num_chains, chains + 1) << "one chain per loop";
        }
        return c;
    }
};

} // namespace facet_loop_test
