// Tests of the iso curves of the swept surfaces (extruded, revolved, ruled) and of the
// walk over a parameter list: points on the exact curves at their stored parameters,
// chords within the tolerance on dense samples of the exact curve, the counts of the
// rulings, a first rail that runs backwards, sweeps stored backwards, and the
// revolved worker's empty range and chain start.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gdx_iso_private.h"
#include "gdx_iso_support.h"

namespace {

using gdx_curve_test::Vec3;
using gdx_iso_test::Chain;
using gdx_iso_test::ChordError;
using gdx_curve_test::Dist;

constexpr double kPi = 3.141592653589793;

class IsoSwept : public gdx_iso_test::IsoModel {
protected:
    // Every point at exact(u, v) of its stored parameters, the fixed parameter at value,
    // the running one rising from start to end exactly.
    template <class F>
    static void ExpectOnCurve(const Chain &c, int direction, double value, double start, double end, F exact)
    {
        ASSERT_GE(c.size(), 2u);
        const int fixed = direction == 0 ? 0 : 1, running = 1 - fixed;
        EXPECT_EQ(c.uv.front()[running], start);
        EXPECT_EQ(c.uv.back()[running], end);
        for (std::size_t k = 0; k < c.size(); ++k) {
            EXPECT_NEAR(c.uv[k][fixed], value, 1e-15) << k;
            if (k > 0) {
                EXPECT_GT(c.uv[k][running], c.uv[k - 1][running]) << k;
            }
            EXPECT_LT(Dist(c.p[k], exact(c.uv[k][0], c.uv[k][1])), 1e-12) << k;
        }
    }
};

TEST(IsoListWalk, VisitsStartEveryValueBetweenAndEnd)
{
    struct Case {
        std::vector<double> list;
        double start, end;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {{0, 0.1, 0.5, 0.9, 1}, 0.3, 0.8, {0.3, 0.5, 0.8}},
        {{0, 0.1, 0.5, 0.9, 1}, 0.0, 1.0, {0, 0.1, 0.5, 0.9, 1}},
        {{0, 0.1, 0.5, 0.9, 1}, 0.1, 0.9, {0.1, 0.5, 0.9}},
        {{0.2, 0.5, 0.8}, 0.0, 1.0, {0.2, 0.5, 0.8}}, // kept inside the list
        {{0, 0.5, 0.4, 1}, 0.0, 1.0, {0, 0.5, 1}},    // a value out of order is passed over
        {{0.5}, -1.0, 2.0, {0.0, 0.5, 1.0}},          // too short: kept inside [0, 1]
    };
    for (const Case &t : cases) {
        std::vector<double> walk;
        ASSERT_EQ(gdx__IsoListWalk(t.list, t.start, t.end, &walk), 0);
        EXPECT_EQ(walk, t.expected) << t.start << " " << t.end;
    }
}

// Extruded half circle of radius 2 over the height 3: S(u, v) = (2 cos pi u, 2 sin pi u,
// 3 v).
TEST_F(IsoSwept, ExtrudedCurvesLieOnTheSurface)
{
    const double tol = 0.001;
    Tolerance(tol);
    const db_ptr s = Ext({0, 0, 1}, Arc(0, 0, 0, 2, 0, kPi), 3);
    auto exact = [](double u, double v) { return Vec3{2 * std::cos(kPi * u), 2 * std::sin(kPi * u), 3 * v}; };

    const Chain moved = Draw(s, GDX_NORMALISED, 1, 0.25, 0.1, 0.8);
    ASSERT_EQ(moved.status, 0);
    ExpectOnCurve(moved, 1, 0.25, 0.1, 0.8, exact);
    EXPECT_LE(ChordError(moved, 0, [&](double u) { return exact(u, 0.25); }), tol * (1 + 1e-9));

    // The flags are not read: the values are always normalised.
    const Chain line = Draw(s, 0, 0, 0.4, 0.2, 0.9);
    ASSERT_EQ(line.status, 0);
    EXPECT_EQ(line.size(), 2u);
    ExpectOnCurve(line, 0, 0.4, 0.2, 0.9, exact);
}

// The points of a line along the extrusion: num_u_points under NUM_OF_POINTS,
// v_pnts_per_seg under NUM_OF_POINTS_PER_SEG only with tolerance 0, else 2.
TEST_F(IsoSwept, ExtrudedLineCounts)
{
    const db_ptr s = Ext({0, 0, 1}, Line({0, 0, 0}, {1, 0, 0}), -1);
    auto exact = [](double u, double v) { return Vec3{u, 0, v}; };
    struct Case {
        int method;
        double tolerance;
        int expected;
    };
    const Case cases[] = {
        {GDX_NUM_OF_POINTS, 0.001, 6},
        {GDX_NUM_OF_POINTS_OR_LINEAR, 0.001, 2},
        {GDX_NUM_OF_POINTS_PER_SEG, 0.0, 4},
        {GDX_NUM_OF_POINTS_PER_SEG, 0.001, 2},
        {GDX_TOLERANCE, 0.001, 2},
    };
    for (const Case &t : cases) {
        ASSERT_EQ(gdx_SetApproxMethod(GDX_NUM_OF_POINTS_PER_SEG), 0);
        ASSERT_EQ(gdx_SetApproxTolerance(t.tolerance), 0);
        ASSERT_EQ(gdx_SetApproxMethod(t.method), 0);
        ASSERT_EQ(gdx_SetApproxNumPnts(6), 0);
        ASSERT_EQ(gdx_SetApproxPntsPerSeg(5), 0);
        Ws()->settings->v_pnts_per_seg = 4;
        const Chain c = Draw(s, 0, 0, 0.5, 0.1, 0.7);
        ASSERT_EQ(c.status, 0);
        EXPECT_EQ(static_cast<int>(c.size()), t.expected) << t.method << " " << t.tolerance;
        ExpectOnCurve(c, 0, 0.5, 0.1, 0.7, exact);
    }
}

// A ruled surface whose first rail runs backwards: a bent line with its kinks at 0.1
// and 0.35 of its parameter, met at 1 - u, so the surface bends at u = 0.65 and 0.9.
TEST_F(IsoSwept, RuledCurvesFollowBothRails)
{
    const double tol = 0.001;
    Tolerance(tol);
    const db_ptr bent =
        Nurb(1, {0, 0, 0.1, 0.35, 1, 1}, {{0, 0, 0, 1}, {0.3, 1, 0, 1}, {0.6, -1, 0, 1}, {1, 0, 0, 1}}, false);
    const db_ptr straight = Line({0, 0, 2}, {1, 0, 2});
    const db_ptr s = Ruled(1, bent, straight);
    auto exact = [&](double u, double v) {
        const Vec3 a = CurveAt(bent, 1 - u), b = CurveAt(straight, u);
        return Vec3{(1 - v) * a.x + v * b.x, (1 - v) * a.y + v * b.y, (1 - v) * a.z + v * b.z};
    };

    const Chain between = Draw(s, GDX_NORMALISED, 1, 0.5, 0.0, 1.0);
    ASSERT_EQ(between.status, 0);
    ExpectOnCurve(between, 1, 0.5, 0.0, 1.0, exact);
    EXPECT_LE(ChordError(between, 0, [&](double u) { return exact(u, 0.5); }), tol * (1 + 1e-9));

    Count(GDX_NUM_OF_POINTS_PER_SEG, 5);
    const Chain ruling = Draw(s, GDX_NORMALISED, 0, 0.3, 0.2, 1.0);
    ASSERT_EQ(ruling.status, 0);
    EXPECT_EQ(ruling.size(), 5u);
    ExpectOnCurve(ruling, 0, 0.3, 0.2, 1.0, exact);
    Count(GDX_NUM_OF_POINTS_OR_LINEAR, 5);
    EXPECT_EQ(Draw(s, GDX_NORMALISED, 0, 0.3, 0.0, 1.0).size(), 2u);
}

// A line at distance 2 from the z axis turned from 0.5 to 2.5 rad: a piece of a
// cylinder, S(u, v) = (2 cos t, 2 sin t, 3 u) with t = 0.5 + 2 v.
TEST_F(IsoSwept, RevolvedCurvesLieOnTheSurface)
{
    const double tol = 0.001;
    Tolerance(tol);
    const db_ptr s = Rev(0.5, 2.5, Line({2, 0, 0}, {2, 0, 3}));
    auto exact = [](double u, double v) {
        const double t = 0.5 + 2 * v;
        return Vec3{2 * std::cos(t), 2 * std::sin(t), 3 * u};
    };
    const Chain circle = Draw(s, GDX_NORMALISED, 0, 0.3, 0.1, 0.9);
    ASSERT_EQ(circle.status, 0);
    ExpectOnCurve(circle, 0, 0.3, 0.1, 0.9, exact);
    EXPECT_LE(ChordError(circle, 1, [&](double v) { return exact(0.3, v); }), tol * (1 + 1e-9));
    EXPECT_GE(circle.size(), 4u);
    EXPECT_EQ(Ws()->chain_start, Ws()->num_points);

    const Chain generatrix = Draw(s, GDX_NORMALISED, 1, 0.7, 0.0, 1.0);
    ASSERT_EQ(generatrix.status, 0);
    ExpectOnCurve(generatrix, 1, 0.7, 0.0, 1.0, exact);
    // Every nonzero direction is the generatrix.
    const Chain again = Draw(s, GDX_NORMALISED, 5, 0.7, 0.0, 1.0);
    ASSERT_EQ(again.size(), generatrix.size());
    for (std::size_t k = 0; k < again.size(); ++k)
        EXPECT_LT(Dist(again.p[k], generatrix.p[k]), 1e-15);

    // Under NUM_OF_POINTS the points are written as they are, num_u_points of them.
    Count(GDX_NUM_OF_POINTS, 9);
    const Chain counted = Draw(s, GDX_NORMALISED, 0, 0.3, 0.0, 1.0);
    ASSERT_EQ(counted.status, 0);
    EXPECT_EQ(counted.size(), 9u);
    ExpectOnCurve(counted, 0, 0.3, 0.0, 1.0, exact);
}

// A sweep stored from 2.5 down to 0.5 covers the same angles; its curves stay on them.
TEST_F(IsoSwept, RevolvedSweepStoredBackwardsStaysOnTheSurface)
{
    Tolerance(0.001);
    const db_ptr s = Rev(2.5, 0.5, Line({2, 0, 0}, {2, 0, 3}));
    const Chain circle = Draw(s, GDX_NORMALISED, 0, 0.3, 0.0, 1.0);
    ASSERT_EQ(circle.status, 0);
    ASSERT_GE(circle.size(), 4u);
    for (std::size_t k = 0; k < circle.size(); ++k) {
        const double t = 2.5 - 2 * circle.uv[k][1];
        EXPECT_LT(Dist(circle.p[k], {2 * std::cos(t), 2 * std::sin(t), 0.9}), 1e-12) << k;
        const double angle = std::atan2(circle.p[k].y, circle.p[k].x);
        EXPECT_GE(angle, 0.5 - 1e-12);
        EXPECT_LE(angle, 2.5 + 1e-12);
    }
    const Chain generatrix = Draw(s, GDX_NORMALISED, 1, 0.25, 0.0, 1.0);
    ASSERT_EQ(generatrix.status, 0);
    EXPECT_NEAR(std::atan2(generatrix.p[0].y, generatrix.p[0].x), 2.0, 1e-12);
}

// An empty range writes nothing and leaves the chain start alone; a generatrix point on
// the axis gives one point (the count is 2, the filter merges the copy).
TEST_F(IsoSwept, RevolvedEmptyRangeAndPointOnTheAxis)
{
    Tolerance(0.001);
    const db_ptr gen = Line({0, 0, 0}, {2, 0, 3});
    const db_ptr s = Rev(0.0, kPi, gen);
    ASSERT_EQ(Draw(s, GDX_NORMALISED, 0, 0.5, 0.0, 1.0).status, 0);
    Ws()->chain_start = 0;
    void *rec = nullptr;
    ASSERT_EQ(mda_Lock(0, s, &rec), 0);
    const Chain empty = Appended([&] {
        return gdx__ApproxRevSurfIsoCurve(0, static_cast<gdx_rev_surf *>(rec), 0, 0.5, 0.4, 0.4);
    });
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(Ws()->chain_start, 0);
    ASSERT_EQ(mda_Unlock(0, s), 0);

    const Chain apex = Draw(s, GDX_NORMALISED, 0, 0.0, 0.0, 1.0);
    ASSERT_EQ(apex.status, 0);
    ASSERT_EQ(apex.size(), 1u);
    EXPECT_LT(Dist(apex.p[0], {0, 0, 0}), 1e-15);
}

// A generatrix or rail that cannot be approximated ends the call with its code; the
// nested workspace is gone and nothing is written.
TEST_F(IsoSwept, FailingGeneratrixLeavesNoNestedWorkspace)
{
    Tolerance(0.001);
    const db_ptr not_curve = Plane(1, 1);
    const db_ptr line = Line({0, 0, 0}, {1, 0, 0});
    const db_ptr surfaces[] = {Ext({0, 0, 1}, not_curve, 1), Rev(0, 1, not_curve), Ruled(0, line, not_curve),
                               Ruled(1, not_curve, line)};
    for (db_ptr s : surfaces) {
        const Chain c = Draw(s, GDX_NORMALISED, 1, 0.5, 0.0, 1.0);
        EXPECT_EQ(c.status, GDX_ENTITYNOTCURVE);
        EXPECT_EQ(c.size(), 0u);
        EXPECT_EQ(Ws()->previous, nullptr);
        EXPECT_EQ(gdx_curve_test::LockCount(s), 0u);
    }
}

} // namespace
