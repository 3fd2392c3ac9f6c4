// Tests of degree reduction: an elevated curve comes back to its own knots and points,
// a reduction that would leave the tolerance stops and leaves the curve as it was, the
// deviation handed back is the one measured independently at the stations, and the
// records the steps cannot work on are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bsp.h"
#include "bsp_model_support.h"
#include "mda.h"

namespace {

using bsp_test::CurveGap;
using bsp_test::CurvePoint;
using bsp_test::Distance;
using bsp_test::Knots;

class Reduce : public bsp_test::ModelTest {
protected:
    gdx_nurb_curve *Keep(gdx_nurb_curve *c)
    {
        kept_.push_back(c);
        return c;
    }
    gdx_nurb_curve *Make(int p, const std::vector<double> &U, const std::vector<std::array<double, 3>> &pts,
                         const std::vector<double> &w = {})
    {
        return Keep(bsp_test::MakeCurve(p, U, pts, w, !w.empty(), model_));
    }
    gdx_nurb_curve *Copy(const gdx_nurb_curve *c)
    {
        std::vector<std::array<double, 3>> pts;
        std::vector<double> w;
        for (int i = 0; i < c->num_of_ctrl_pts; ++i) {
            const double *P = c->ctrl_pts + 4 * i;
            pts.push_back({P[0] / P[3], P[1] / P[3], P[2] / P[3]});
            w.push_back(P[3]);
        }
        return Make(c->degree, Knots(c), pts, c->rational ? w : std::vector<double>{});
    }
    void TearDown() override
    {
        for (auto *c : kept_)
            mda_FreeMem(0, c);
        bsp_test::ModelTest::TearDown();
    }
    std::vector<gdx_nurb_curve *> kept_;
};

// Raise a curve by one degree and reduce it by one: the knots come back exactly (every
// interior multiplicity m + 1 back to m), the points and the curve up to rounding.
TEST_F(Reduce, ElevatedCurveComesBack)
{
    std::mt19937 rng(12);
    for (const auto &kind : bsp_test::AllKinds()) {
        if (!kind.clamped)
            continue;
        SCOPED_TRACE(::testing::Message() << "degree " << kind.degree << " rational " << kind.rational);
        for (int trial = 0; trial < 3; ++trial) {
            gdx_nurb_curve *orig = Keep(bsp_test::RandomCurve(rng, kind, model_));
            gdx_nurb_curve *c = Copy(orig);
            ASSERT_EQ(gdx_ElevateNurbCurveDegree(0, c), 0);
            double dev = -1.0;
            ASSERT_EQ(gdx__ReduceNurbCurveDegree(0, c, 1, 1e-9, &dev), 0);
            ASSERT_EQ(c->degree, kind.degree);
            EXPECT_EQ(c->order, kind.degree + 1);
            ASSERT_EQ(c->num_of_ctrl_pts, orig->num_of_ctrl_pts);
            EXPECT_EQ(Knots(c), Knots(orig));
            for (int i = 0; i < 4 * c->num_of_ctrl_pts; ++i)
                EXPECT_NEAR(c->ctrl_pts[i], orig->ctrl_pts[i], 1e-10);
            EXPECT_LT(CurveGap(c, orig, 0.0, 1.0, 2000), 1e-10);
            EXPECT_GE(dev, 0.0);
            EXPECT_LT(dev, 1e-10);
        }
    }
}

// A cubic raised twice, then asked for three steps: two go, the third would leave the
// tolerance, so the cubic stays.
TEST_F(Reduce, StopsAtTheFirstStepOutsideTheTolerance)
{
    std::mt19937 rng(40);
    gdx_nurb_curve *cubic = Keep(bsp_test::RandomCurve(rng, {3, true, false, 9}, model_));
    gdx_nurb_curve *c = Copy(cubic);
    ASSERT_EQ(gdx_ElevateNurbCurveDegree(0, c), 0);
    ASSERT_EQ(gdx_ElevateNurbCurveDegree(0, c), 0);
    double dev = -1.0;
    ASSERT_EQ(gdx__ReduceNurbCurveDegree(0, c, 3, 1e-6, &dev), 0);
    EXPECT_EQ(c->degree, 3);
    EXPECT_EQ(Knots(c), Knots(cubic));
    EXPECT_LT(CurveGap(c, cubic, 0.0, 1.0, 2000), 1e-10);
    EXPECT_LE(dev, 1e-6);
}

// A curve whose first step already fails is left exactly as it was, and the deviation is
// the largest distance of the stations that passed, as measured here from the original
// and the degree-lowered segment.
TEST_F(Reduce, RefusedFirstStepLeavesTheCurveUntouched)
{
    // A cubic Bezier arch: the quadratic of the same end points and end tangent
    // directions misses the stations by about 0.05.
    gdx_nurb_curve *c = Make(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{{0, 0, 0}}, {{0, 1, 0}}, {{1, 1, 0}}, {{1, 0, 0}}});
    gdx_nurb_curve *ref = Copy(c);
    // The quadratic the two-sided reduction builds: Q1 = mean of (3 P1 - P0) / 2 and
    // (3 P2 - P3) / 2.
    const std::array<double, 3> Q1 = {0.5 * ((3 * 0.0 - 0) / 2 + (3 * 1.0 - 1) / 2), 0.5 * ((3 * 1.0 - 0) / 2 + (3 * 1.0 - 0) / 2), 0};
    gdx_nurb_curve *quad = Make(2, {0, 0, 0, 1, 1, 1}, {{{0, 0, 0}}, Q1, {{1, 0, 0}}});
    std::vector<double> station_gaps;
    for (double f : {0.211325, 0.5, 0.788675})
        station_gaps.push_back(Distance(CurvePoint(ref, f), CurvePoint(quad, f)));
    for (const double tol : {0.9 * station_gaps[0], 0.5 * (station_gaps[0] + station_gaps[1])}) {
        double dev = -1.0;
        ASSERT_EQ(gdx__ReduceNurbCurveDegree(0, c, 2, tol, &dev), 0);
        EXPECT_TRUE(bsp_test::SameCurveRecord(c, ref)) << tol;
        // Stations in order: those before the first failing one passed.
        double expect = 0.0;
        for (double g : station_gaps) {
            if (g > tol)
                break;
            expect = std::max(expect, g);
        }
        EXPECT_NEAR(dev, expect, 1e-12) << tol;
    }
    // With room for the stations the quadratic is taken: it is the curve built above.
    double dev = -1.0;
    ASSERT_EQ(gdx__ReduceNurbCurveDegree(0, c, 1, 0.1, &dev), 0);
    ASSERT_EQ(c->degree, 2);
    EXPECT_LT(CurveGap(c, quad, 0.0, 1.0), 1e-14);
    EXPECT_NEAR(dev, *std::max_element(station_gaps.begin(), station_gaps.end()), 1e-12);
}

// A reduction within the tolerance that is not exact: a quartic near an elevated cubic
// with interior knots. The result stays within tol of the input at dense samples.
TEST_F(Reduce, InexactReductionStaysNearTheInput)
{
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> noise(-1e-4, 1e-4);
    for (int trial = 0; trial < 10; ++trial) {
        gdx_nurb_curve *c = Keep(bsp_test::RandomCurve(rng, {3, true, trial % 2 == 1, 9}, model_));
        ASSERT_EQ(gdx_ElevateNurbCurveDegree(0, c), 0);
        for (int i = 1; i + 1 < c->num_of_ctrl_pts; ++i)
            for (int k = 0; k < 3; ++k)
                c->ctrl_pts[4 * i + k] += noise(rng) * c->ctrl_pts[4 * i + 3];
        gdx_nurb_curve *input = Copy(c);
        const double tol = 1e-3;
        double dev = -1.0;
        ASSERT_EQ(gdx__ReduceNurbCurveDegree(0, c, 1, tol, &dev), 0);
        ASSERT_EQ(c->degree, 3) << trial;
        EXPECT_GT(dev, 0.0);
        EXPECT_LE(dev, tol);
        const double gap = CurveGap(c, input, 0.0, 1.0, 4000);
        EXPECT_LE(gap, tol) << trial;
        EXPECT_GT(gap, 1e-8) << trial; // the noise really had to be absorbed
    }
}

TEST_F(Reduce, StepCountsAndLines)
{
    // A straight cubic with evenly spaced points goes to degree 1; more steps than the
    // degree allows stop there.
    for (int steps : {2, 5}) {
        gdx_nurb_curve *c = Make(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{{0, 0, 0}}, {{1, 2, 3}}, {{2, 4, 6}}, {{3, 6, 9}}});
        double dev = -1.0;
        ASSERT_EQ(gdx__ReduceNurbCurveDegree(0, c, steps, 1e-12, &dev), 0);
        ASSERT_EQ(c->degree, 1);
        ASSERT_EQ(c->num_of_ctrl_pts, 2);
        EXPECT_EQ(Knots(c), (std::vector<double>{0, 0, 1, 1}));
        EXPECT_NEAR(c->ctrl_pts[4], 3.0, 1e-14);
        EXPECT_NEAR(c->ctrl_pts[6], 9.0, 1e-14);
        EXPECT_LE(dev, 1e-12);
    }
    // No steps: untouched, deviation 0.
    gdx_nurb_curve *c = Make(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{{0, 0, 0}}, {{1, 2, 3}}, {{2, 4, 6}}, {{3, 6, 9}}});
    gdx_nurb_curve *ref = Copy(c);
    for (int steps : {0, -1}) {
        double dev = -1.0;
        EXPECT_EQ(gdx__ReduceNurbCurveDegree(0, c, steps, 1.0, &dev), 0);
        EXPECT_EQ(dev, 0.0);
        EXPECT_TRUE(bsp_test::SameCurveRecord(c, ref));
    }
}

// Records the decomposition cannot take are refused before anything changes.
TEST_F(Reduce, RefusesUnclampedCurvesAndInteriorBreaks)
{
    std::mt19937 rng(2);
    gdx_nurb_curve *unclamped = Keep(bsp_test::RandomCurve(rng, {3, false, false, 8}, model_));
    gdx_nurb_curve *broken = Make(2, {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1},
                                  {{{0, 0, 0}}, {{1, 1, 0}}, {{2, 0, 0}}, {{3, 1, 0}}, {{4, 1, 0}}, {{5, 0, 0}}});
    for (gdx_nurb_curve *c : {unclamped, broken}) {
        gdx_nurb_curve *ref = Copy(c);
        double dev = -1.0;
        EXPECT_EQ(gdx__ReduceNurbCurveDegree(0, c, 1, 10.0, &dev), GDX_BADDATA);
        EXPECT_TRUE(bsp_test::SameCurveRecord(c, ref));
        mpm_DiscardPending(0);
    }
}

} // namespace
