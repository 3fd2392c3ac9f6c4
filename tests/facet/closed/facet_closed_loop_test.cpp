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
            {"along the seam, on its far side", {P(0, 0.2), P(0.3, 0.2), P(0.3, 0.6), P(0, 0.6), P(0, 0.2)}, 0.3 * 0.4},
            {"along the seam, on its near side", {P(0.7, 0.2), P(1, 0.2), P(1, 0.6), P(0.7, 0.6), P(0.7, 0.2)},
             0.3 * 0.4},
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

// A rectangle of the torus around the corner where both seams meet, drawn as its four
// pieces, by the tolerance and by the count methods: continuous in both directions, the
// trimmed area, points on the surface.
TEST_F(ClosedLoops, ParameterLoopAcrossBothSeamsByEveryMethod)
{
    const Closed s = Ring();
    const std::vector<UV> pts{{0.9, 0.8}, {1, 0.8}, {0, 0.8}, {0.1, 0.8}, {0.1, 1},   {0.1, 0},  {0.1, 0.2},
                              {0, 0.2},   {1, 0.2}, {0.9, 0.2}, {0.9, 0}, {0.9, 1}, {0.9, 0.8}};
    const db_ptr loop = Polygon(s, pts);
    struct Case {
        const char *what;
        int method, n;
    };
    const Case cases[] = {{"tolerance", GDX_TOLERANCE, 0},
                          {"points per segment", GDX_NUM_OF_POINTS_PER_SEG, 4},
                          {"number of points", GDX_NUM_OF_POINTS, 5}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        if (k.method == GDX_TOLERANCE)
            Tolerance(1e-3);
        else
            Count(k.method, k.n);
        const gdx_iso_test::Chain chain = ApproxLoop(loop);
        ASSERT_EQ(chain.status, 0);
        EXPECT_EQ(Ws()->u_closed, 0);
        EXPECT_EQ(Ws()->v_closed, 0);
        const Shape shape = Inspect(s, chain);
        EXPECT_TRUE(shape.in_range);
        EXPECT_EQ(shape.jumps[0] + shape.jumps[1], 0);
        EXPECT_LT(shape.worst_step, 0.5);
        EXPECT_LE(shape.off_surface, 1e-9);
        EXPECT_NEAR(Area(chain), 0.2 * 0.4, 1e-9);
    }
}

// A loop of one edge curve whose parameter curve is a composite of the pieces on either
// side of the seam: its members are taken one by one, as separate edge curves would be.
TEST_F(ClosedLoops, ACompositeParameterCurveIsTakenMemberByMember)
{
    const Closed s = Cyl();
    const std::vector<UV> pts{{0.8, 0.2}, {1, 0.2},   {0, 0.2},   {0.15, 0.2}, {0.15, 0.7},
                              {0, 0.7},   {1, 0.7},   {0.8, 0.7}, {0.8, 0.2}};
    std::vector<db_ptr> lines;
    for (std::size_t k = 0; k + 1 < pts.size(); ++k)
        if (k != 1 && k != 5)
            lines.push_back(UvLine({pts[k][0] * kTwoPi, pts[k][1] * 3}, {pts[k + 1][0] * kTwoPi, pts[k + 1][1] * 3}));
    const db_ptr loop = Loop({ParmEdge(s.surface, Composite(lines))});
    Tolerance(1e-3);
    const gdx_iso_test::Chain chain = ApproxLoop(loop);
    ASSERT_EQ(chain.status, 0);
    EXPECT_EQ(Ws()->u_closed, 0);
    const Shape shape = Inspect(s, chain);
    EXPECT_LT(shape.worst_step, 0.5);
    EXPECT_LE(shape.off_surface, 1e-9);
    EXPECT_NEAR(Area(chain), 0.35 * 0.5, 1e-9);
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
        }
    }
}

// The pole v = 1 of the sphere reached by a meridian, followed along the collapsed side
// and left by another meridian: both pole points are the one model point of the pole.
TEST_F(ClosedLoops, AParameterLoopOverAPoleMeetsItAtOnePoint)
{
    const Closed s = Ball();
    ASSERT_NO_FATAL_FAILURE(Confirm(s));
    Tolerance(1e-3);
    const gdx_iso_test::Chain chain =
        ApproxLoop(Polygon(s, {{0.2, 0.5}, {0.4, 0.5}, {0.4, 1.0}, {0.2, 1.0}, {0.2, 0.5}}));
    ASSERT_EQ(chain.status, 0);
    EXPECT_EQ(Ws()->u_closed, 0);
    const Shape shape = Inspect(s, chain);
    EXPECT_LE(shape.off_surface, 1e-9);
    EXPECT_LT(shape.worst_step, 0.5);
    EXPECT_NEAR(Area(chain), 0.2 * 0.5, 1e-9);
    std::vector<Vec3> at_pole;
    for (std::size_t k = 0; k < chain.size(); ++k)
        if (chain.uv[k][1] == 1.0)
            at_pole.push_back(chain.p[k]);
    ASSERT_GE(at_pole.size(), 2u);
    for (const Vec3 &p : at_pole) {
        EXPECT_EQ(p.x, at_pole[0].x);
        EXPECT_EQ(p.y, at_pole[0].y);
        EXPECT_EQ(p.z, at_pole[0].z);
    }
}

// Model curves: circular arcs as rational quadratic NURB curves (centre c, axes e1 and e2,
// radius r, angles a0 to a1) and straight lines, on the surfaces they trim.
class ClosedModelLoops : public ClosedLoops {
protected:
    db_ptr ArcCurve(Vec3 c, Vec3 e1, Vec3 e2, double r, double a0, double a1)
    {
        const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(a1 - a0) / (kPi / 2) - 1e-9)));
        const double step = (a1 - a0) / n, w = std::cos(step / 2);
        auto at = [&](double a, double rr) {
            return Vec3{c.x + rr * (std::cos(a) * e1.x + std::sin(a) * e2.x),
                        c.y + rr * (std::cos(a) * e1.y + std::sin(a) * e2.y),
                        c.z + rr * (std::cos(a) * e1.z + std::sin(a) * e2.z)};
        };
        std::vector<Hom> pts;
        std::vector<double> knots{0, 0, 0};
        for (int k = 0; k < n; ++k) {
            const double a = a0 + k * step;
            if (k == 0) {
                const Vec3 p = at(a, r);
                pts.push_back({p.x, p.y, p.z, 1});
            }
            const Vec3 m = at(a + step / 2, r / w), e = at(a + step, r);
            pts.push_back({w * m.x, w * m.y, w * m.z, w});
            pts.push_back({e.x, e.y, e.z, 1});
            if (k + 1 < n) {
                knots.push_back(static_cast<double>(k + 1) / n);
                knots.push_back(static_cast<double>(k + 1) / n);
            }
        }
        knots.insert(knots.end(), {1, 1, 1});
        return Nurb(2, knots, pts, true);
    }
    db_ptr Edges(db_ptr surface, const std::vector<db_ptr> &curves, std::vector<int> senses = {})
    {
        std::vector<db_ptr> edges;
        for (db_ptr curve : curves)
            edges.push_back(ModelEdge(surface, curve));
        return Loop(edges, senses);
    }
    // The cylinder's rectangle between the angles a0 < a1 and the heights z0 < z1,
    // counter-clockwise in (u, v).
    db_ptr CylRect(db_ptr cyl, double a0, double a1, double z0, double z1)
    {
        const Vec3 x{1, 0, 0}, y{0, 1, 0};
        auto rim = [](double a, double z) { return Vec3{2 * std::cos(a), 2 * std::sin(a), z}; };
        return Edges(cyl,
                     {ArcCurve({0, 0, z0}, x, y, 2, a0, a1), CurveModel::Line(rim(a1, z0), rim(a1, z1)),
                      ArcCurve({0, 0, z1}, x, y, 2, a0, a1), CurveModel::Line(rim(a0, z1), rim(a0, z0))},
                     {1, 1, 0, 1});
    }
};

TEST_F(ClosedModelLoops, ModelLoopsOffAndAcrossTheSeamAndAroundIt)
{
    const Closed cyl = Cyl(), ball = Ball(), ring = Ring(), vase = Vase();
    const Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    const double h = 1.5 * std::sin(kPi / 4), rho = 1.5 * std::cos(kPi / 4);
    auto torus_u = [&](double u, double v0, double v1) { // around the axis at tube angle u
        return ArcCurve({0, 0, std::sin(u)}, x, {0, -1, 0}, 3 + std::cos(u), v0, v1);
    };
    auto torus_v = [&](double v, double u0, double u1) { // around the tube at angle v
        const Vec3 e{std::cos(v), -std::sin(v), 0};
        return ArcCurve({3 * e.x, 3 * e.y, 0}, e, z, 1, u0, u1);
    };
    auto meridian = [&](double u, double a0, double a1) {
        return ArcCurve({0, 0, 0}, {std::cos(u), std::sin(u), 0}, z, 1.5, a0, a1);
    };
    struct Case {
        std::string what;
        const Closed *s;
        db_ptr loop;
        int wrap_dir; // -1: runs around nothing
        double area;  // of the parameter polygon, when it runs around nothing
    };
    const double two = kTwoPi;
    const Case cases[] = {
        {"cylinder, off the seam", &cyl, CylRect(cyl.surface, 1, 2, 0.5, 1.5), -1, (1 / two) * (1 / 3.0)},
        {"cylinder, across the seam", &cyl, CylRect(cyl.surface, -0.6, 0.8, 0.5, 1.5), -1, (1.4 / two) * (1 / 3.0)},
        {"cylinder, along the seam on its far side", &cyl, CylRect(cyl.surface, 0, 1, 0.5, 1.5), -1,
         (1 / two) * (1 / 3.0)},
        {"cylinder, along the seam on its near side", &cyl, CylRect(cyl.surface, two - 1, two, 0.5, 1.5), -1,
         (1 / two) * (1 / 3.0)},
        {"cylinder, a member marked reversed that already runs the loop's way", &cyl,
         Edges(cyl.surface,
               {ArcCurve({0, 0, 0.5}, x, y, 2, -0.6, 0.8),
                CurveModel::Line({2 * std::cos(0.8), 2 * std::sin(0.8), 0.5}, {2 * std::cos(0.8), 2 * std::sin(0.8), 1.5}),
                ArcCurve({0, 0, 1.5}, x, y, 2, 0.8, -0.6),
                CurveModel::Line({2 * std::cos(0.6), -2 * std::sin(0.6), 1.5}, {2 * std::cos(0.6), -2 * std::sin(0.6), 0.5})},
               {1, 1, 0, 1}),
         -1, (1.4 / two) * (1 / 3.0)},
        {"cylinder, a circle from the seam", &cyl, Edges(cyl.surface, {ArcCurve({0, 0, 1}, x, y, 2, 0, two)}), 0, 0},
        {"cylinder, a circle from the back", &cyl, Edges(cyl.surface, {ArcCurve({0, 0, 1}, x, y, 2, kPi, 3 * kPi)}),
         0, 0},
        {"cylinder, two half circles", &cyl,
         Edges(cyl.surface, {ArcCurve({0, 0, 1}, x, y, 2, 0.5, 0.5 + kPi), ArcCurve({0, 0, 1}, x, y, 2, 0.5 + kPi,
                                                                                    0.5 + two)}),
         0, 0},
        {"sphere, a circle of latitude", &ball, Edges(ball.surface, {ArcCurve({0, 0, h}, x, y, rho, 0.3, 0.3 + two)}),
         0, 0},
        {"torus, across the seam around the axis", &ring,
         Edges(ring.surface,
               {torus_v(-0.3, 0.5, 1.2), torus_u(1.2, -0.3, 0.4), torus_v(0.4, 0.5, 1.2), torus_u(0.5, -0.3, 0.4)},
               {1, 1, 0, 0}),
         -1, (0.7 / two) * (0.7 / two)},
        {"torus, across both seams", &ring,
         Edges(ring.surface,
               {torus_v(-0.3, -0.4, 0.5), torus_u(0.5, -0.3, 0.4), torus_v(0.4, -0.4, 0.5), torus_u(-0.4, -0.3, 0.4)},
               {1, 1, 0, 0}),
         -1, (0.9 / two) * (0.7 / two)},
        {"revolved NURB profile, a circle of latitude", &vase,
         Edges(vase.surface, {ArcCurve({0, 0, 1}, x, y, 1.5, 0.2, 0.2 + two)}), 1, 0},
        {"sphere, over the pole", &ball,
         Edges(ball.surface, {meridian(0.3, 0, kPi / 2), meridian(1.2, kPi / 2, 0), ArcCurve({0, 0, 0}, x, y, 1.5, 0.3, 1.2)},
               {1, 1, 0}),
         -1, -(0.9 / two) * 0.5},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Tolerance(1e-3);
        const gdx_iso_test::Chain chain = ApproxLoop(k.loop);
        ASSERT_EQ(chain.status, 0);
        ASSERT_GE(chain.size(), 4u);
        EXPECT_EQ(Ws()->u_closed, k.wrap_dir == 0 ? 1 : 0);
        EXPECT_EQ(Ws()->v_closed, k.wrap_dir == 1 ? 1 : 0);
        EXPECT_LE(Ws()->max_deviation, 1e-6);
        const Shape shape = Inspect(*k.s, chain);
        EXPECT_TRUE(shape.in_range);
        EXPECT_EQ(shape.jumps[0], k.wrap_dir == 0 ? 1 : 0);
        EXPECT_EQ(shape.jumps[1], k.wrap_dir == 1 ? 1 : 0);
        EXPECT_LT(shape.worst_step, 0.5);
        EXPECT_LE(shape.off_surface, 2e-5);
        if (k.wrap_dir < 0) {
            EXPECT_NEAR(Area(chain), k.area, 1e-4);
            EXPECT_EQ(chain.uv.front(), chain.uv.back());
        }
        // Each arc that crosses the seam between two of its points gets a point on the
        // seam line itself.
        if (k.what == "cylinder, across the seam") {
            int on_seam = 0;
            for (const auto &q : chain.uv)
                on_seam += q[0] == 1.0 ? 1 : 0;
            EXPECT_GE(on_seam, 2);
        }
        // A pole is one model point, met at the parameters of both its neighbours.
        std::vector<std::size_t> at_pole;
        for (std::size_t q = 0; q < chain.size(); ++q)
            if (k.s == &ball && chain.uv[q][1] == 1.0)
                at_pole.push_back(q);
        for (std::size_t q : at_pole) {
            EXPECT_EQ(chain.p[q].x, chain.p[at_pole[0]].x);
            EXPECT_EQ(chain.p[q].y, chain.p[at_pole[0]].y);
            EXPECT_EQ(chain.p[q].z, chain.p[at_pole[0]].z);
        }
        if (k.what == "sphere, over the pole") {
            ASSERT_EQ(at_pole.size(), 2u);
            EXPECT_NEAR(chain.uv[at_pole[0]][0], 0.3 / two, 1e-6);
            EXPECT_NEAR(chain.uv[at_pole[1]][0], 1.2 / two, 1e-6);
        }
    }
}

// Loops that run around a closed surface through the boundary pass: a cylinder trimmed
// to the band between two circles (given from the seam round to it as parameter curves,
// or as closed model circles) with a hole becomes one seam loop that encloses the band's
// area; a single circle on the sphere is joined to the natural boundary through the pole
// side it faces, enclosing the cap above it or the zone below.
TEST_F(ClosedModelLoops, LoopsAroundTheSurfaceBecomeOneSeamLoopOfTheTrimmedArea)
{
    const Closed cyl = Cyl(), ball = Ball();
    const Vec3 x{1, 0, 0}, y{0, 1, 0};
    const db_ptr hole = Polygon(cyl, {{0.4, 0.4}, {0.4, 0.5}, {0.6, 0.5}, {0.6, 0.4}, {0.4, 0.4}});
    const double h = 1.5 * std::sin(kPi / 4), rho = 1.5 * std::cos(kPi / 4);
    struct Case {
        std::string what;
        const Closed *s;
        std::vector<db_ptr> loops;
        std::vector<double> areas; // of the stored loops, the seam loop first
    };
    const Case cases[] = {
        {"cylinder, parameter circles", &cyl,
         {Polygon(cyl, {{0, 0.2}, {1, 0.2}}), Polygon(cyl, {{1, 0.7}, {0, 0.7}}), hole}, {0.5, 0.02}},
        {"cylinder, model circles", &cyl,
         {Edges(cyl.surface, {ArcCurve({0, 0, 0.6}, x, y, 2, 0, kTwoPi)}),
          Edges(cyl.surface, {ArcCurve({0, 0, 2.1}, x, y, 2, 0, kTwoPi)}, {0}), hole},
         {0.5, 0.02}},
        {"sphere, the cap above a parameter circle", &ball, {Polygon(ball, {{0, 0.75}, {1, 0.75}})}, {0.25}},
        {"sphere, the zone below a parameter circle", &ball, {Polygon(ball, {{1, 0.75}, {0, 0.75}})}, {0.75}},
        {"sphere, the cap above a model circle", &ball,
         {Edges(ball.surface, {ArcCurve({0, 0, h}, x, y, rho, 0, kTwoPi)})}, {0.25}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Tolerance(1e-3);
        db_ptr cbs = 0;
        ASSERT_EQ(gcr_CurveBoundedSurf2(0, 0, k.s->surface, 0, 1, static_cast<int>(k.loops.size()), k.loops.data(),
                                        model_, &cbs),
                  0);
        void *record = nullptr;
        ASSERT_EQ(mda_Lock(0, cbs, &record), 0);
        int num_loops = 0, total = 0, outer = -1, u_seam = 0, v_seam = 0;
        int *counts = nullptr;
        double *uv = nullptr, *xyz = nullptr, lo[2], hi[2], extent[2], deviation = 0;
        const int status = gdx__FacetApproxParmLoops(0, static_cast<const gdx_curve_bounded_surf *>(record),
                                                     &num_loops, &counts, &uv, &xyz, &total, &outer, &u_seam,
                                                     &v_seam, lo, hi, extent, &deviation);
        EXPECT_EQ(mda_Unlock(0, cbs), 0);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(num_loops, static_cast<int>(k.areas.size()));
        EXPECT_EQ(outer, 0);
        EXPECT_EQ(u_seam, 1);
        EXPECT_EQ(v_seam, 0);
        // Each loop's polygon closed from its last point to its first.
        int offset = 0;
        for (int m = 0; m < num_loops; ++m) {
            double area = 0.0;
            for (int i = 0; i < counts[m]; ++i) {
                const double *p = uv + 2 * (offset + i), *q = uv + 2 * (offset + (i + 1) % counts[m]);
                area += p[0] * q[1] - q[0] * p[1];
                const double *m3 = xyz + 3 * (offset + i);
                EXPECT_LE(Dist({m3[0], m3[1], m3[2]}, k.s->At({p[0], p[1]})), 2e-5) << "loop " << m << " point " << i;
            }
            EXPECT_NEAR(std::fabs(area / 2), k.areas[static_cast<size_t>(m)], 1e-4) << "loop " << m;
            offset += counts[m];
        }
        EXPECT_EQ(offset, total);
        std::free(counts);
        std::free(uv);
        std::free(xyz);
    }
}

// A second loop written behind another chain of the workspace comes out the same, and the
// chain before it is left alone.
TEST_F(ClosedModelLoops, ALoopBehindAnotherChainIsWrittenAsIfItWereTheFirst)
{
    const Closed s = Cyl();
    Tolerance(1e-3);
    const db_ptr loops[] = {CylRect(s.surface, -0.6, 0.8, 0.5, 1.5),
                            Polygon(s, {{0.8, 0.2}, {1, 0.2}, {0, 0.2}, {0.15, 0.2}, {0.15, 0.7}, {0, 0.7},
                                        {1, 0.7}, {0.8, 0.7}, {0.8, 0.2}})};
    for (const db_ptr loop : loops) {
        const gdx_iso_test::Chain first = ApproxLoop(loop);
        ASSERT_EQ(first.status, 0);
        const int before = Ws()->num_points;
        std::vector<double> kept(&Ws()->parms[0][0], &Ws()->parms[0][0] + 2 * before);
        const gdx_iso_test::Chain second = ApproxLoop(loop);
        ASSERT_EQ(second.status, 0);
        EXPECT_EQ(second.uv, first.uv);
        EXPECT_EQ(std::vector<double>(&Ws()->parms[0][0], &Ws()->parms[0][0] + 2 * before), kept);
    }
}

// Refusals: no workspace, a member without the curve its route needs, no parameter
// points; the workspace's aux flag and point type are put back.
TEST_F(ClosedModelLoops, Refusals)
{
    const Closed s = Cyl();
    const Vec3 x{1, 0, 0}, y{0, 1, 0};
    const db_ptr arc = ArcCurve({0, 0, 1}, x, y, 2, 0, kPi);
    const db_ptr parm_first =
        Loop({Line(s, {0.5, 1.0 / 3}, {0, 1.0 / 3}), ModelEdge(s.surface, ArcCurve({0, 0, 1}, x, y, 2, kPi, 0))});
    const db_ptr model_first = Loop({ModelEdge(s.surface, arc), Line(s, {0.5, 1.0 / 3}, {1, 1.0 / 3})});
    struct Case {
        const char *what;
        db_ptr loop;
        int code;
    };
    const Case cases[] = {{"a model member on the parameter route", parm_first, GDX_EC_MISSING_PARM},
                          {"a parameter member on the model route", model_first, GDX_EC_MISSING_MOD_CURVE}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_EQ(gdx_SetApproxAuxFlag(1), 0);
        const int point_type = Ws()->point_type;
        EXPECT_EQ(ApproxLoop(k.loop).status, k.code);
        EXPECT_EQ(Ws()->aux_flag, 1);
        EXPECT_EQ(Ws()->point_type, point_type);
    }
    int uw = 0, vw = 0;
    double uv[2] = {0, 0}, t = 0;
    int ends = 1;
    db_ptr member = arc;
    EXPECT_EQ(gdx__ApproxParmPointsOnClosedSurf(GDX_NORMALISED, s.surface, &uv, &ends, &member, &t, 0, &uw, &vw),
              GDX_BADDATA);
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, model_first, &record), 0);
    while (gdx_ApproxWorkspaceStack)
        gdx_FreeApproxWorkspace();
    double dev = 0;
    const auto *cec = static_cast<const gdx_comp_edge_curve *>(record);
    EXPECT_EQ(gdx__ApproxClosedSurfCmpEdgCrv(0, cec, &uw, &vw, &dev), GDX_NOAPPROXDATA);
    EXPECT_EQ(gdx__ApproxProjSurfLoopCurve(0, s.surface, cec, &uw, &vw, &dev), GDX_NOAPPROXDATA);
    EXPECT_EQ(mda_Unlock(0, model_first), 0);
}

} // namespace
