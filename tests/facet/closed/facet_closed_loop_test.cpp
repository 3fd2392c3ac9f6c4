// Tests of boundary loops on surfaces closed in u or v: loops on a cylinder, a sphere, a
// torus and a surface of revolution of a NURB profile, given by parameter curves and by
// model curves, that stay off the seam, cross it, run around the surface or pass over a
// pole. Every chain is judged against the closed forms of the surfaces: its model points
// lie at their (folded) parameters, its parameters on the doubled interval are continuous
// but for seam jumps between exactly 1.0 and 2.0, the area its parameter polygon encloses
// is the trimmed area, and a pole is one model point.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "facet_loop_support.h"
#include "mpm.h"

namespace {

using namespace facet_loop_test;
using Form = std::function<Vec3(double, double)>; // the surface at its own parameters

constexpr double kTwoPi = 2 * kPi;

// A closed surface with its own parameter range and its closed form.
struct Closed {
    std::string name;
    db_ptr surface = 0;
    double range[4] = {0, 0, 0, 0};
    int closed[2] = {0, 0};
    Form form;
    // The point at normalised parameters, a value above 1 standing for one period lower.
    Vec3 At(const std::array<double, 2> &uv) const
    {
        const double u = uv[0] > 1 ? uv[0] - 1 : uv[0], v = uv[1] > 1 ? uv[1] - 1 : uv[1];
        return form(range[0] + u * (range[1] - range[0]), range[2] + v * (range[3] - range[2]));
    }
};

// What a chain shows of itself.
struct Shape {
    int jumps[2] = {0, 0};  // seam jumps between exactly 1.0 and 2.0
    double off_surface = 0; // largest distance of a point from the surface at its parameters
    double worst_step = 0;  // largest parameter step that is no seam jump
    bool in_range = true;   // every value in [0, 2], in [0, 1] in an open direction
};

Shape Inspect(const Closed &s, const gdx_iso_test::Chain &c)
{
    Shape out;
    for (std::size_t k = 0; k < c.size(); ++k) {
        out.off_surface = std::max(out.off_surface, Dist(c.p[k], s.At(c.uv[k])));
        for (int d = 0; d < 2; ++d)
            if (c.uv[k][d] < 0 || c.uv[k][d] > (s.closed[d] ? 2.0 : 1.0))
                out.in_range = false;
        if (k == 0)
            continue;
        for (int d = 0; d < 2; ++d) {
            const double a = c.uv[k - 1][d], b = c.uv[k][d];
            if (s.closed[d] && ((a == 1.0 && b == 2.0) || (a == 2.0 && b == 1.0)) &&
                Dist(c.p[k - 1], c.p[k]) < 1e-9) {
                ++out.jumps[d];
                continue;
            }
            out.worst_step = std::max(out.worst_step, std::fabs(b - a));
        }
    }
    return out;
}

// The signed area of the chain's parameter polygon with the seam jumps taken out: a loop
// running around is closed along the seam line it starts on.
double Area(const gdx_iso_test::Chain &c, int wrap_dir = -1)
{
    std::vector<std::array<double, 2>> q;
    for (std::size_t k = 0; k < c.size(); ++k) {
        if (k > 0 && wrap_dir >= 0 && c.uv[k - 1][wrap_dir] == 2.0 && c.uv[k][wrap_dir] == 1.0)
            continue;
        q.push_back(c.uv[k]);
    }
    double a = 0.0;
    for (std::size_t k = 0; k < q.size(); ++k) {
        const auto &p0 = q[k], &p1 = q[(k + 1) % q.size()];
        a += p0[0] * p1[1] - p1[0] * p0[1];
    }
    return a / 2;
}

class ClosedLoops : public LoopModel {
protected:
    Closed Cyl()
    {
        Closed s{"cylinder", Cylinder(2.0, 3.0), {0, kTwoPi, 0, 3}, {1, 0},
                 [](double u, double v) { return Vec3{2 * std::cos(u), 2 * std::sin(u), v}; }};
        return s;
    }
    Closed Ball()
    {
        Closed s{"sphere", Sphere(1.5), {0, kTwoPi, -kPi / 2, kPi / 2}, {1, 0}, [](double u, double v) {
                     return Vec3{1.5 * std::cos(v) * std::cos(u), 1.5 * std::cos(v) * std::sin(u), 1.5 * std::sin(v)};
                 }};
        return s;
    }
    Closed Ring()
    {
        Closed s{"torus", Torus(3.0, 1.0), {0, kTwoPi, 0, kTwoPi}, {1, 1}, [](double u, double v) {
                     // u runs around the tube, v around the axis.
                     return Vec3{(3 + std::cos(u)) * std::cos(v), -(3 + std::cos(u)) * std::sin(v), std::sin(u)};
                 }};
        return s;
    }
    // The quadratic profile x = 1 + 0.5 t (1 - t) * 4, z = 2 t revolved about z: u runs
    // along the profile, v is the angle.
    Closed Vase()
    {
        const db_ptr gen = Nurb(2, {0, 0, 0, 1, 1, 1}, {{1, 0, 0, 1}, {2, 0, 1, 1}, {1, 0, 2, 1}}, false);
        Closed s{"revolved NURB profile", Rev(0, kTwoPi, gen), {0, 1, 0, kTwoPi}, {0, 1}, [](double u, double v) {
                     const double x = 1 + 2 * u * (1 - u), z = 2 * u;
                     return Vec3{x * std::cos(v), x * std::sin(v), z};
                 }};
        return s;
    }
    // Parameter points given normalised, stored in the surface's own parameters.
    db_ptr Line(const Closed &s, UV a, UV b)
    {
        auto own = [&](UV p) {
            return UV{s.range[0] + p[0] * (s.range[1] - s.range[0]), s.range[2] + p[1] * (s.range[3] - s.range[2])};
        };
        return ParmEdge(s.surface, UvLine(own(a), own(b)));
    }
    // A parameter loop through the given normalised points, each pair of successive ones a
    // line; a pair at seam values 1 and 0 (one model point) is a jump across the seam, but
    // for a loop of one line.
    db_ptr Polygon(const Closed &s, const std::vector<UV> &pts)
    {
        if (pts.size() == 2)
            return Loop({Line(s, pts[0], pts[1])});
        std::vector<db_ptr> edges;
        for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
            const UV a = pts[k], b = pts[k + 1];
            const bool jump = (std::fabs(a[0] - b[0]) == 1 && a[1] == b[1]) || (std::fabs(a[1] - b[1]) == 1 && a[0] == b[0]);
            if (!jump)
                edges.push_back(Line(s, a, b));
        }
        return Loop(edges);
    }
    void Confirm(const Closed &s)
    {
        int uc = -1, vc = -1;
        ASSERT_EQ(gdx_IsSurfaceClosed(0, s.surface, &uc, &vc), 0);
        ASSERT_EQ(uc, s.closed[0]);
        ASSERT_EQ(vc, s.closed[1]);
        for (double u : {0.1, 0.6})
            for (double v : {0.3, 0.8})
                ASSERT_LE(Dist(SurfAt(s.surface, u, v), s.At({u, v})), 1e-12) << s.name << ": closed form";
    }
};

// Rectangles in the parameter square, away from the seams and across them (drawn as the
// pieces on either side of the seam): no wrap, continuous parameters on the doubled
// interval, the trimmed area, points on the surface.
TEST_F(ClosedLoops, ParameterLoopsOffAndAcrossTheSeam)
{
    const Closed surfaces[] = {Cyl(), Ring(), Vase()};
    for (const Closed &s : surfaces) {
        ASSERT_NO_FATAL_FAILURE(Confirm(s));
        const int c = s.closed[0] ? 0 : 1, o = 1 - c;
        // Points given as (along the closed direction, across it).
        auto P = [&](double a, double b) {
            UV p;
            p[c] = a;
            p[o] = b;
            return p;
        };
        struct Case {
            std::string what;
            std::vector<UV> pts;
            double area;
        };
        const double sign = c == 0 ? 1 : -1; // counter-clockwise in (u, v)
        const Case cases[] = {
            {"off the seam", {P(0.3, 0.2), P(0.7, 0.2), P(0.7, 0.6), P(0.3, 0.6), P(0.3, 0.2)}, 0.4 * 0.4},
            {"across the seam",
             {P(0.8, 0.2), P(1, 0.2), P(0, 0.2), P(0.15, 0.2), P(0.15, 0.7), P(0, 0.7), P(1, 0.7), P(0.8, 0.7),
              P(0.8, 0.2)},
             0.35 * 0.5},
        };
        for (const Case &k : cases) {
            SCOPED_TRACE(s.name + ", " + k.what);
            std::vector<UV> pts = k.pts;
            if (sign < 0)
                std::reverse(pts.begin(), pts.end());
            Tolerance(1e-3);
            const gdx_iso_test::Chain chain = ApproxLoop(Polygon(s, pts));
            ASSERT_EQ(chain.status, 0);
            ASSERT_GE(chain.size(), 5u);
            EXPECT_EQ(Ws()->u_closed, 0);
            EXPECT_EQ(Ws()->v_closed, 0);
            EXPECT_EQ(Ws()->max_deviation, 0.0);
            const Shape shape = Inspect(s, chain);
            EXPECT_TRUE(shape.in_range);
            EXPECT_EQ(shape.jumps[0] + shape.jumps[1], 0);
            EXPECT_LT(shape.worst_step, 0.5) << "continuous across the seam";
            EXPECT_LE(shape.off_surface, 1e-9);
            EXPECT_NEAR(Area(chain), k.area, 1e-9);
            EXPECT_LE(Dist(chain.p.front(), chain.p.back()), 1e-9);
        }
    }
}

// A band around the surface, drawn from one side of the seam round to the other: the
// loop runs around in the closed direction, begins at its seam point and covers one
// period of the doubled interval with one seam jump.
TEST_F(ClosedLoops, ParameterBandsRunAroundWithOneSeamJump)
{
    const Closed surfaces[] = {Cyl(), Ring(), Vase(), Ball()};
    for (const Closed &s : surfaces) {
        const int c = s.closed[0] ? 0 : 1, o = 1 - c;
        auto P = [&](double a, double b) {
            UV p;
            p[c] = a;
            p[o] = b;
            return p;
        };
        struct Case {
            std::string what;
            std::vector<UV> pts;
        };
        const Case cases[] = {
            {"two pieces meeting at the seam", {P(0.5, 0.4), P(1, 0.4), P(0, 0.4), P(0.5, 0.4)}},
            {"two pieces the other way", {P(0.5, 0.4), P(0, 0.4), P(1, 0.4), P(0.5, 0.4)}},
            {"one piece from seam to seam", {P(0, 0.4), P(1, 0.4)}},
            {"three pieces", {P(0.3, 0.6), P(0.8, 0.6), P(1, 0.6), P(0, 0.6), P(0.3, 0.6)}},
        };
        for (const Case &k : cases) {
            SCOPED_TRACE(s.name + ", " + k.what);
            Tolerance(1e-3);
            const gdx_iso_test::Chain chain = ApproxLoop(Polygon(s, k.pts));
            ASSERT_EQ(chain.status, 0);
            ASSERT_GE(chain.size(), 3u);
            EXPECT_EQ(c == 0 ? Ws()->u_closed : Ws()->v_closed, 1);
            EXPECT_EQ(c == 0 ? Ws()->v_closed : Ws()->u_closed, 0);
            const Shape shape = Inspect(s, chain);
            EXPECT_TRUE(shape.in_range);
            EXPECT_EQ(shape.jumps[c], 1);
            EXPECT_LT(shape.worst_step, 0.5);
            EXPECT_LE(shape.off_surface, 1e-9);
            double lo = 2, hi = 0;
            for (const auto &q : chain.uv) {
                lo = std::min(lo, q[c]);
                hi = std::max(hi, q[c]);
                EXPECT_EQ(q[o], chain.uv[0][o]);
            }
            EXPECT_EQ(hi - lo, 1.0) << "one period";
            EXPECT_TRUE(chain.uv.front()[c] == lo || chain.uv.front()[c] == hi) << "begins at the seam";
            if (HasFailure())
                for (std::size_t q = 0; q < chain.size(); q += std::max<std::size_t>(1, chain.size() / 12))
                    std::printf("%zu: %.17g %.17g\n", q, chain.uv[q][0], chain.uv[q][1]);
        }
    }
}

} // namespace
