// gpj_parm_fit_test.cpp - the helpers of parameter-curve fitting: clamping into the
// parameter range, knot refinement against model-space samples and densification of
// sample sets, on NURB surfaces and on a stored cylinder, checked against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gdx_private.h"
#include "gpj_fit_support.h"
#include "gpj_private.h"

namespace {

using gpj_fit_test::Gap;
using gpj_fit_test::Hom;
using gpj_fit_test::RefCurvePoint;
using gpj_fit_test::SampleNode;
using gpj_fit_test::Vec3;

std::vector<Hom> UV(const std::vector<std::pair<double, double>> &pts)
{
    std::vector<Hom> out;
    for (auto [u, v] : pts)
        out.push_back({u, v, 0, 1});
    return out;
}

class ParmFit : public gpj_fit_test::FitModel {
protected:
    // The cylinder of radius 2 about z, u the angle over [0, 2 pi], v the height over [0, 1].
    db_ptr Cyl() { return Cylinder(2.0, 1.0); }
    static Vec3 CylPoint(double u, double v) { return {2 * std::cos(u), 2 * std::sin(u), v}; }
    // The curve's control points as (u, v).
    static std::vector<std::pair<double, double>> Ctrl(const gdx_nurb_curve *c)
    {
        std::vector<std::pair<double, double>> out;
        for (int i = 0; i < c->num_of_ctrl_pts; ++i) {
            const double *h = c->ctrl_pts + 4 * i;
            const double w = c->rational ? h[3] : 1.0;
            out.push_back({h[0] / w, h[1] / w});
        }
        return out;
    }
};

// ---- clamping ----

struct ClampCase {
    const char *name;
    std::vector<std::pair<double, double>> ctrl; // degree 2, in the unit square's frame
    bool changed;                                 // the curve is cut and pulled inside
    bool knot_added;
};

TEST_F(ParmFit, ClampingTable)
{
    const std::vector<ClampCase> cases = {
        {"inside", {{0.1, 0.5}, {0.5, 0.1}, {0.9, 0.5}}, false, false},
        {"ends outside are kept", {{-0.2, 0.5}, {0.5, 0.4}, {1.3, 0.5}}, false, false},
        {"curve stays inside", {{0.0, 0.5}, {0.5, -0.01}, {1.0, 0.5}}, false, false},
        {"curve leaves v-min", {{0.0, 0.5}, {0.5, -0.8}, {1.0, 0.5}}, true, true},
        {"curve leaves v-max", {{0.0, 0.5}, {0.5, 1.8}, {1.0, 0.5}}, true, true},
        {"parallel leg, one point", {{0.0, -0.2}, {0.5, -0.2}, {1.0, 0.5}}, true, false},
    };
    // Both twins on the same range: the NURB patch over [0, 1]^2 and, scaled by (2 pi, 1),
    // the stored cylinder.
    gdx_nurb_surf *patch = FlatPatch();
    const db_ptr cyl = Cyl();
    for (const ClampCase &c : cases) {
        for (int twin = 0; twin < 2; ++twin) {
            SCOPED_TRACE(std::string(c.name) + (twin ? " (cylinder)" : " (NURB patch)"));
            const double su = twin ? 2 * M_PI : 1.0;
            std::vector<std::pair<double, double>> pts = c.ctrl;
            for (auto &p : pts)
                p.first *= su;
            gdx_nurb_curve *curve = CurveRec(2, {0, 0, 0, 1, 1, 1}, UV(pts));
            const std::vector<Vec3> before = {RefCurvePoint(curve, 0.0), RefCurvePoint(curve, 1.0)};
            const int status = twin ? gdx__ClampParmCurveToBoundsGen(0, curve, cyl)
                                    : gdx__ClampParmCurveToSurfBounds(0, curve, patch);
            ASSERT_EQ(status, 0);
            const auto after = Ctrl(curve);
            EXPECT_EQ(curve->num_of_ctrl_pts, c.knot_added ? 4 : 3);
            // The end control points never move.
            EXPECT_EQ(after.front(), pts.front());
            EXPECT_EQ(after.back(), pts.back());
            if (!c.changed) {
                EXPECT_EQ(after, pts);
                continue;
            }
            // Interior control points lie inside, so the curve does (convex hull), at
            // dense samples between its unchanged ends.
            for (std::size_t i = 1; i + 1 < after.size(); ++i) {
                EXPECT_GE(after[i].second, 0.0);
                EXPECT_LE(after[i].second, 1.0);
            }
            const bool ends_inside = pts.front().second >= 0.0 && pts.back().second >= 0.0;
            for (int k = 0; k <= 200 && ends_inside; ++k) {
                const Vec3 p = RefCurvePoint(curve, k / 200.0);
                EXPECT_GE(p.y, -1e-12);
                EXPECT_LE(p.y, 1.0 + 1e-12);
            }
            EXPECT_LT(Gap(RefCurvePoint(curve, 0.0), before[0]), 1e-12);
            EXPECT_LT(Gap(RefCurvePoint(curve, 1.0), before[1]), 1e-12);
        }
    }
}

TEST_F(ParmFit, ClampingParallelLegSetsThePointWithoutAKnot)
{
    gdx_nurb_surf *patch = FlatPatch();
    gdx_nurb_curve *curve = CurveRec(2, {0, 0, 0, 1, 1, 1}, UV({{0.0, -0.2}, {0.5, -0.2}, {1.0, 0.5}}));
    ASSERT_EQ(gdx__ClampParmCurveToSurfBounds(0, curve, patch), 0);
    EXPECT_EQ(curve->num_of_knots, 6);
    const auto after = Ctrl(curve);
    EXPECT_EQ(after[1], std::make_pair(0.5, 0.0));
}

TEST_F(ParmFit, ClampingRationalCurveKeepsItsWeights)
{
    gdx_nurb_surf *patch = FlatPatch();
    // A heavy middle point: the curve dips to v = -0.37.
    const double w = 2.0;
    gdx_nurb_curve *curve =
        CurveRec(2, {0, 0, 0, 1, 1, 1}, {{0, 0.5, 0, 1}, {0.5 * w, -0.8 * w, 0, w}, {1, 0.5, 0, 1}}, true);
    ASSERT_EQ(gdx__ClampParmCurveToSurfBounds(0, curve, patch), 0);
    ASSERT_EQ(curve->num_of_ctrl_pts, 4);
    for (auto [u, v] : Ctrl(curve))
        EXPECT_GE(v, 0.0) << u;
    for (int k = 0; k <= 100; ++k)
        EXPECT_GE(RefCurvePoint(curve, k / 100.0).y, -1e-12);
}

TEST_F(ParmFit, ClampingGenReturnsTheRangeQueryCodeAndChangesNothing)
{
    gdx_nurb_curve *curve = CurveRec(2, {0, 0, 0, 1, 1, 1}, UV({{0.0, 0.5}, {0.5, -0.8}, {1.0, 0.5}}));
    const db_ptr not_a_surface = Nurb(1, {0, 0, 1, 1}, {{0, 0, 0, 1}, {1, 0, 0, 1}}, false);
    EXPECT_NE(gdx__ClampParmCurveToBoundsGen(0, curve, not_a_surface), 0);
    EXPECT_EQ(curve->num_of_ctrl_pts, 3);
    EXPECT_EQ(Ctrl(curve)[1], std::make_pair(0.5, -0.8));
}

// ---- knot refinement ----

// A quadratic parameter curve along a line of the patch S(u, v) = (2u, v, 0) with n samples
// at the given s, each xyz the exact surface point, optionally moved off by `off` at the
// samples listed.
struct RefineFixture {
    gdx_nurb_curve *curve = nullptr;
    std::vector<double> uv, s, xyz;
    int n = 0;
};

class Refine : public ParmFit {
protected:
    RefineFixture Make(const std::vector<double> &knots, const std::vector<double> &s,
                       const std::vector<int> &bad = {}, double off = 0.01, double u0 = 0.1, double u1 = 0.9)
    {
        RefineFixture f;
        const int m = static_cast<int>(knots.size()) - 3;
        std::vector<std::pair<double, double>> pts;
        for (int i = 0; i < m; ++i) {
            const double a = double(i) / (m - 1);
            pts.push_back({u0 + a * (u1 - u0), 0.2 + 0.5 * a});
        }
        f.curve = CurveRec(2, knots, UV(pts));
        f.s = s;
        f.n = static_cast<int>(s.size());
        for (int j = 0; j < f.n; ++j) {
            const Vec3 c = RefCurvePoint(f.curve, s[static_cast<std::size_t>(j)]);
            f.uv.push_back(c.x);
            f.uv.push_back(c.y);
            double z = 0.0;
            for (int b : bad)
                if (b == j)
                    z = off;
            f.xyz.insert(f.xyz.end(), {2 * c.x, c.y, z});
        }
        return f;
    }
    static int *States(int length, int value = 2)
    {
        auto *st = static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(length)));
        st[0] = length;
        for (int i = 1; i < length; ++i)
            st[i] = value;
        return st;
    }
    int Run(const RefineFixture &f, int **states, double **knots, int *added, double tol = 1e-3)
    {
        return gdx__RefineParmFitKnots(0, f.curve, FlatPatch(), f.uv.data(), f.n, f.s.data(), tol, f.xyz.data(),
                                       states, knots, added);
    }
};

const std::vector<double> kFourSpans = {0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1};
std::vector<double> Uniform(int n)
{
    std::vector<double> s;
    for (int j = 0; j < n; ++j)
        s.push_back(double(j) / (n - 1));
    return s;
}

TEST_F(Refine, PassingSpansFreezeAfterTwoRounds)
{
    const RefineFixture f = Make(kFourSpans, Uniform(11));
    int *st = States(20);
    double *knots = reinterpret_cast<double *>(1);
    int added = -1;
    ASSERT_EQ(Run(f, &st, &knots, &added), 0);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(knots, nullptr);
    EXPECT_EQ(std::vector<int>(st + 1, st + 5), (std::vector<int>{1, 1, 1, 1}));
    ASSERT_EQ(Run(f, &st, &knots, &added), 0);
    EXPECT_EQ(std::vector<int>(st + 1, st + 5), (std::vector<int>{0, 0, 0, 0}));
    // A frozen span is not tested again, even where a sample now misses.
    const RefineFixture g = Make(kFourSpans, Uniform(11), {6});
    ASSERT_EQ(Run(g, &st, &knots, &added), 0);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(knots, nullptr);
    std::free(st);
}

TEST_F(Refine, FailingSpanIsHalvedAndStatesFollow)
{
    const RefineFixture f = Make(kFourSpans, Uniform(11), {6}); // s = 0.6, third span
    int *st = States(20);
    double *knots = nullptr;
    int added = 0;
    ASSERT_EQ(Run(f, &st, &knots, &added), 0);
    ASSERT_EQ(added, 1);
    ASSERT_NE(knots, nullptr);
    EXPECT_EQ(std::vector<double>(knots, knots + 10), (std::vector<double>{0, 0, 0, 0.25, 0.5, 0.625, 0.75, 1, 1, 1}));
    EXPECT_EQ(std::vector<int>(st + 1, st + 6), (std::vector<int>{1, 1, 2, 2, 1}));
    EXPECT_EQ(st[0], 20);
    std::free(knots);
    std::free(st);
}

TEST_F(Refine, StateArrayGrowsWhenTooShort)
{
    const RefineFixture f = Make(kFourSpans, Uniform(11), {3, 6}); // second and third spans
    int *st = States(6);
    double *knots = nullptr;
    int added = 0;
    ASSERT_EQ(Run(f, &st, &knots, &added), 0);
    ASSERT_EQ(added, 2);
    EXPECT_EQ(st[0], 14);
    EXPECT_EQ(std::vector<int>(st + 1, st + 7), (std::vector<int>{1, 2, 2, 2, 2, 1}));
    EXPECT_EQ(std::vector<double>(knots, knots + 11),
              (std::vector<double>{0, 0, 0, 0.25, 0.375, 0.5, 0.625, 0.75, 1, 1, 1}));
    std::free(knots);
    std::free(st);
}

TEST_F(Refine, EdgeCases)
{
    int added = -1;
    double *knots = nullptr;
    {
        SCOPED_TRACE("three samples: nothing examined");
        const RefineFixture f = Make(kFourSpans, {0, 0.5, 1}, {1}, 1.0);
        int *st = States(20);
        ASSERT_EQ(Run(f, &st, &knots, &added), 0);
        EXPECT_EQ(added, 0);
        EXPECT_EQ(knots, nullptr);
        EXPECT_EQ(st[1], 2);
        std::free(st);
    }
    {
        SCOPED_TRACE("a span of 0.0001 of the range or less is never halved");
        const std::vector<double> s = {0, 0.1, 0.2, 0.3, 0.4, 0.50002, 0.6, 0.7, 0.8, 0.9, 1};
        const RefineFixture f = Make({0, 0, 0, 0.5, 0.50005, 1, 1, 1}, s, {5}, 1.0);
        int *st = States(20);
        ASSERT_EQ(Run(f, &st, &knots, &added), 0);
        EXPECT_EQ(added, 0);
        EXPECT_EQ(knots, nullptr);
        EXPECT_EQ(st[2], 0);
        std::free(st);
    }
    {
        SCOPED_TRACE("a foot outside the range never fails its span");
        // The curve starts outside (u < 0); the sample at s = 0.2 has its foot there.
        const RefineFixture f = Make(kFourSpans, Uniform(11), {2}, 1.0, -0.5, 0.5);
        int *st = States(20);
        ASSERT_EQ(Run(f, &st, &knots, &added), 0);
        EXPECT_EQ(added, 0);
        std::free(st);
        // The same miss inside the range fails.
        const RefineFixture g = Make(kFourSpans, Uniform(11), {8}, 1.0, -0.5, 0.5);
        st = States(20);
        ASSERT_EQ(Run(g, &st, &knots, &added), 0);
        EXPECT_EQ(added, 1);
        std::free(knots);
        std::free(st);
    }
    {
        SCOPED_TRACE("a last span that no examined sample reaches is halved");
        const std::vector<double> s = {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1};
        const RefineFixture f = Make({0, 0, 0, 0.5, 0.95, 1, 1, 1}, s);
        int *st = States(20);
        ASSERT_EQ(Run(f, &st, &knots, &added), 0);
        ASSERT_EQ(added, 1);
        EXPECT_EQ(std::vector<double>(knots, knots + 9), (std::vector<double>{0, 0, 0, 0.5, 0.95, 0.975, 1, 1, 1}));
        std::free(knots);
        std::free(st);
    }
}

TEST_F(Refine, GenTwinOnACylinder)
{
    const db_ptr cyl = Cyl();
    gdx_nurb_curve *curve = CurveRec(1, {0, 0, 1, 1}, UV({{0.5, 0.2}, {2.5, 0.8}}));
    std::vector<double> uv, s = Uniform(11), xyz;
    for (int j = 0; j < 11; ++j) {
        const double u = 0.5 + 2 * s[j], v = 0.2 + 0.6 * s[j];
        uv.insert(uv.end(), {u, v});
        const Vec3 p = CylPoint(u, v);
        xyz.insert(xyz.end(), {p.x, p.y, p.z + (j == 5 ? 0.01 : 0.0)});
    }
    int *st = static_cast<int *>(std::malloc(sizeof(int) * 8));
    st[0] = 8;
    for (int i = 1; i < 8; ++i)
        st[i] = 2;
    double *knots = nullptr;
    int added = 0;
    ASSERT_EQ(gdx__RefineParmFitKnotsGen(0, curve, cyl, uv.data(), 11, s.data(), 1e-3, xyz.data(), &st, &knots,
                                         &added),
              0);
    ASSERT_EQ(added, 1);
    EXPECT_EQ(std::vector<double>(knots, knots + 5), (std::vector<double>{0, 0, 0.5, 1, 1}));
    std::free(knots);
    // Exact samples pass.
    xyz[3 * 5 + 2] -= 0.01;
    ASSERT_EQ(gdx__RefineParmFitKnotsGen(0, curve, cyl, uv.data(), 11, s.data(), 1e-3, xyz.data(), &st, &knots,
                                         &added),
              0);
    EXPECT_EQ(added, 0);
    // A handle that is not a surface: the range query's code, nothing touched.
    const int before = st[1];
    const db_ptr line = Nurb(1, {0, 0, 1, 1}, {{0, 0, 0, 1}, {1, 0, 0, 1}}, false);
    EXPECT_NE(gdx__RefineParmFitKnotsGen(0, curve, line, uv.data(), 11, s.data(), 1e-3, xyz.data(), &st, &knots,
                                         &added),
              0);
    EXPECT_EQ(knots, nullptr);
    EXPECT_EQ(st[1], before);
    std::free(st);
}

void *FailAlloc(std::size_t) { return nullptr; }

TEST_F(Refine, NoMemoryLeavesTheStatesAsTheyWere)
{
    const RefineFixture f = Make(kFourSpans, Uniform(11), {6});
    int *st = States(20);
    const std::vector<int> before(st, st + 20);
    double *knots = nullptr;
    int added = 0;
    gdx__HeapAlloc = FailAlloc;
    const int status = Run(f, &st, &knots, &added);
    gdx__HeapAlloc = std::malloc;
    EXPECT_EQ(status, GDX_NOMEMORY);
    EXPECT_EQ(knots, nullptr);
    EXPECT_EQ(std::vector<int>(st, st + 20), before);
    std::free(st);
}

// ---- densification ----

class Densify : public ParmFit {
protected:
    // The model line from (0.2, 0.1, h) to (1.8, 0.9, h) over the patch S(u, v) = (2u, v, 0),
    // sampled at t (its own parameter in [0, 1]): uv and xyz the exact feet.
    gdx_nurb_curve *Line(double h)
    {
        return CurveRec(1, {0, 0, 1, 1}, {{0.2, 0.1, h, 1}, {1.8, 0.9, h, 1}});
    }
    static Vec3 Foot(double t) { return {0.1 + 0.8 * t, 0.1 + 0.8 * t, 0.0}; } // (u, v) of the foot
    gdx_UVPolyNode *Node(const std::vector<double> &ts)
    {
        return SampleNode(static_cast<int>(ts.size()), [&](int i, double *uv, double *t, double *xyz) {
            *t = ts[static_cast<std::size_t>(i)];
            const Vec3 f = Foot(*t);
            uv[0] = f.x, uv[1] = f.y;
            xyz[0] = 2 * f.x, xyz[1] = f.y, xyz[2] = 0.0;
        });
    }
    // Every sample's uv is the closed-form foot of its t, s the uv chord fraction (exact
    // ends), and t rises.
    static void ExpectConsistent(const gdx_UVPolyNode *node)
    {
        const int n = node->count;
        EXPECT_EQ(node->s[0], 0.0);
        EXPECT_EQ(node->s[n - 1], 1.0);
        const double len = std::hypot(node->uv[2 * n - 2] - node->uv[0], node->uv[2 * n - 1] - node->uv[1]);
        for (int i = 0; i < n; ++i) {
            const Vec3 f = Foot(node->t[i]);
            EXPECT_NEAR(node->uv[2 * i], f.x, 1e-7) << i;
            EXPECT_NEAR(node->uv[2 * i + 1], f.y, 1e-7) << i;
            EXPECT_NEAR(node->xyz[3 * i], 2 * f.x, 1e-7) << i;
            EXPECT_NEAR(node->s[i], std::hypot(node->uv[2 * i] - node->uv[0], node->uv[2 * i + 1] - node->uv[1]) / len,
                        1e-12);
            if (i > 0) {
                EXPECT_GT(node->t[i], node->t[i - 1]);
            }
        }
    }
};

// Samples at 0, 0.05, ..., 0.35 and 0.55, 0.7, 0.85, 1: none in [0.4, 0.5].
const std::vector<double> kGapped = {0, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.55, 0.7, 0.85, 1};

TEST_F(Densify, ModeTable)
{
    struct Case {
        const char *name;
        std::vector<double> knots; // empty: none given
        int d, m;
        int expected_count;
    };
    const int n = static_cast<int>(kGapped.size());
    const std::vector<Case> cases = {
        {"no knots: doubled", {}, 2, 5, 2 * n - 1},
        {"no empty span: doubled", {0, 0, 0, 0.3, 0.6, 1, 1, 1}, 2, 5, 2 * n - 1},
        {"n - m < 7: doubled", {0, 0, 0, 0.1, 0.2, 0.4, 0.5, 1, 1, 1}, 2, 7, 2 * n - 1},
        {"empty span filled", {0, 0, 0, 0.4, 0.5, 1, 1, 1}, 2, 5, n + 2},
        {"two empty spans filled", {0, 0, 0, 0.4, 0.45, 0.5, 1, 1, 1}, 2, 5, n + 4},
    };
    gdx_nurb_surf *patch = FlatPatch();
    gdx_nurb_curve *line = Line(0.0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gdx_UVPolyNode *node = Node(kGapped);
        double dev = 0.0;
        ASSERT_EQ(gdx__DensifyProjSamples(0, line, patch, node, c.knots.empty() ? nullptr : c.knots.data(), c.d,
                                          c.m, &dev),
                  0);
        EXPECT_EQ(node->count, c.expected_count);
        ExpectConsistent(node);
        EXPECT_LT(dev, 1e-7);
        gpj_fit_test::FreeNodes(node);
    }
}

TEST_F(Densify, FillingAddsTwoSamplesPerEmptySpanOnly)
{
    gdx_UVPolyNode *node = Node(kGapped);
    const std::vector<double> knots = {0, 0, 0, 0.4, 0.5, 1, 1, 1};
    double dev = 0.0;
    ASSERT_EQ(gdx__DensifyProjSamples(0, Line(0.0), FlatPatch(), node, knots.data(), 2, 5, &dev), 0);
    std::vector<double> t(node->t, node->t + node->count), expected = kGapped;
    // On a line of uniform speed s equals t, so the fractions 0.3 and 0.7 of [0.4, 0.5].
    expected.insert(expected.begin() + 8, {0.43, 0.47});
    ASSERT_EQ(t.size(), expected.size());
    for (std::size_t i = 0; i < t.size(); ++i)
        EXPECT_NEAR(t[i], expected[i], 1e-12) << i;
    gpj_fit_test::FreeNodes(node);
}

TEST_F(Densify, DeviationIsRaisedByTheNewSamples)
{
    gdx_UVPolyNode *node = Node({0, 0.25, 0.5, 0.75, 1});
    double dev = 0.0;
    ASSERT_EQ(gdx__DensifyProjSamples(0, Line(0.01), FlatPatch(), node, nullptr, 2, 3, &dev), 0);
    EXPECT_EQ(node->count, 9);
    EXPECT_NEAR(dev, 0.01, 1e-9);
    // A larger deviation is kept.
    dev = 0.5;
    ASSERT_EQ(gdx__DensifyProjSamples(0, Line(0.01), FlatPatch(), node, nullptr, 2, 3, &dev), 0);
    EXPECT_EQ(dev, 0.5);
    EXPECT_EQ(node->count, 17);
    gpj_fit_test::FreeNodes(node);
}

TEST_F(Densify, SampleBeyondTheRangeGoesToTheBoundAndCountsInTheDeviation)
{
    // The model line x = 0.2 + 2t, y = 0.5 leaves the patch S(u, v) = (2u, v, 0) at t = 0.9.
    // Samples at t = 0 ... 0.8 and 1 (its foot clamped to u = 1) leave the last knot span
    // [0.9, 1] of the fit empty, so it is filled; its second new sample lies beyond the
    // patch, its foot on the bound u = 1 at the distance x - 2.
    gdx_nurb_curve *line = CurveRec(1, {0, 0, 1, 1}, {{0.2, 0.5, 0, 1}, {2.2, 0.5, 0, 1}});
    std::vector<double> ts;
    for (int i = 0; i <= 16; ++i)
        ts.push_back(0.05 * i);
    ts.push_back(1.0);
    gdx_UVPolyNode *node = SampleNode(static_cast<int>(ts.size()), [&](int i, double *uv, double *t, double *xyz) {
        *t = ts[static_cast<std::size_t>(i)];
        const double x = std::min(0.2 + 2 * *t, 2.0);
        uv[0] = x / 2, uv[1] = 0.5;
        xyz[0] = x, xyz[1] = 0.5, xyz[2] = 0.0;
    });
    const std::vector<double> knots = {0, 0, 0, 0.3, 0.6, 0.9, 1, 1, 1};
    double dev = 0.0;
    ASSERT_EQ(gdx__DensifyProjSamples(0, line, FlatPatch(), node, knots.data(), 2, 6, &dev), 0);
    ASSERT_EQ(node->count, 20);
    // sigma = 0.97 in chord parameters, mapped linearly between the neighbours (s = 8/9 at
    // t = 0.8, s = 1 at t = 1).
    const double t2 = 0.8 + (0.97 - 8.0 / 9.0) * 0.2 / (1.0 - 8.0 / 9.0);
    EXPECT_NEAR(node->t[18], t2, 1e-12);
    EXPECT_NEAR(node->uv[2 * 18], 1.0, 1e-9);
    EXPECT_NEAR(node->uv[2 * 18 + 1], 0.5, 1e-9);
    EXPECT_NEAR(dev, 0.2 + 2 * t2 - 2.0, 1e-9);
    gpj_fit_test::FreeNodes(node);
}

TEST_F(Densify, NoMemoryKeepsTheNode)
{
    gdx_UVPolyNode *node = Node({0, 0.25, 0.5, 0.75, 1});
    double *uv = node->uv;
    double dev = 0.125;
    gdx__HeapAlloc = FailAlloc;
    const int status = gdx__DensifyProjSamples(0, Line(0.01), FlatPatch(), node, nullptr, 2, 3, &dev);
    gdx__HeapAlloc = std::malloc;
    EXPECT_EQ(status, GDX_NOMEMORY);
    EXPECT_EQ(node->count, 5);
    EXPECT_EQ(node->uv, uv);
    EXPECT_EQ(dev, 0.125);
    gpj_fit_test::FreeNodes(node);
}

TEST_F(Densify, GenTwinOnACylinder)
{
    // A circular arc of radius 2 at height 0.5 on the cylinder of radius 2: its feet are
    // (angle, 0.5), exactly on the surface.
    const db_ptr cyl = Cyl();
    const db_ptr arc = Arc(0, 0, 0.5, 2.0, 0.5, 2.5);
    gdx_CurveRange range;
    ASSERT_EQ(gdx_GetCurveRange(0, arc, range), 0);
    std::vector<double> ts;
    for (int i = 0; i < 12; ++i)
        ts.push_back(range[0] + (range[1] - range[0]) * kGapped[static_cast<std::size_t>(i)]);
    gdx_UVPolyNode *node = SampleNode(12, [&](int i, double *uv, double *t, double *xyz) {
        *t = ts[static_cast<std::size_t>(i)];
        double D[2][3];
        ASSERT_EQ(gdx_EvalCurveDerivs(0, arc, *t, 0, D), 0);
        uv[0] = std::atan2(D[0][1], D[0][0]), uv[1] = 0.5;
        std::memcpy(xyz, D[0], sizeof D[0]);
    });
    // The knots are in chord parameters, which here are proportional to the angle.
    const std::vector<double> knots = {0, 0, 0, 0.4, 0.5, 1, 1, 1};
    gdx_rect_mesh *cache = nullptr;
    double dev = 0.0;
    ASSERT_EQ(gdx__DensifyProjSamplesGen(0, model_, arc, cyl, node, knots.data(), 2, 5, &cache, &dev), 0);
    ASSERT_EQ(node->count, 14);
    for (int i = 0; i < node->count; ++i) {
        double D[2][3];
        ASSERT_EQ(gdx_EvalCurveDerivs(0, arc, node->t[i], 0, D), 0);
        EXPECT_NEAR(node->uv[2 * i], std::atan2(D[0][1], D[0][0]), 1e-6) << i;
        EXPECT_NEAR(node->uv[2 * i + 1], 0.5, 1e-7) << i;
    }
    EXPECT_EQ(node->s[0], 0.0);
    EXPECT_EQ(node->s[13], 1.0);
    EXPECT_LT(dev, 1e-6);
    if (cache != nullptr)
        mda_FreeMem(0, cache);

    // Errors of the curve evaluation and of the projection come back; the node is kept.
    const db_ptr not_a_surface = Nurb(1, {0, 0, 1, 1}, {{0, 0, 0, 1}, {1, 0, 0, 1}}, false);
    cache = nullptr;
    EXPECT_NE(gdx__DensifyProjSamplesGen(0, model_, arc, not_a_surface, node, nullptr, 2, 5, &cache, &dev), 0);
    EXPECT_EQ(node->count, 14);
    EXPECT_NE(gdx__DensifyProjSamplesGen(0, model_, MDA_NULL_PTR, cyl, node, nullptr, 2, 5, &cache, &dev), 0);
    EXPECT_EQ(node->count, 14);
    if (cache != nullptr)
        mda_FreeMem(0, cache);
    gpj_fit_test::FreeNodes(node);
}

} // namespace
