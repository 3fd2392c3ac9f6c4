// Tests of the NURB curve approximator: the chord tolerance measured against de Boor
// evaluation, the parameters stored with the points, jumps at knots of full multiplicity,
// the knot points of degree-1 curves, the fixed-count methods and the active range.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "approx_curve_support.h"
#include "mpm.h"

namespace {

using approx_curve_test::CurveApprox;
using approx_curve_test::DeBoor;
using approx_curve_test::MaxDeviation;
using approx_curve_test::RisingUnit;
using gdx_curve_test::Dist;
using gdx_curve_test::Hom;
using gdx_curve_test::LastCode;
using gdx_curve_test::LastSeverity;
using gdx_curve_test::Vec3;

struct NurbData {
    int degree;
    std::vector<double> knots;
    std::vector<Hom> points;
    bool rational;
};

// A spatial cubic with an inflection and uneven spans.
NurbData Cubic()
{
    return {3,
            {0, 0, 0, 0, 1, 2.5, 4, 4, 4, 4},
            {{0, 0, 0, 1}, {1, 3, 0.5, 1}, {3, -2, 1, 1}, {5, 4, 0, 1}, {7, -1, -1, 1}, {8, 2, 0, 1}},
            false};
}
// The full circle of radius r about (cx, cy) in z = 1 as four rational quadratic quarters.
NurbData Circle(double r, double cx, double cy)
{
    const double w = std::sqrt(0.5);
    const double xs[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1};
    const double ys[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    NurbData d{2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, {}, true};
    for (int i = 0; i < 9; ++i) {
        const double wi = i % 2 ? w : 1.0;
        d.points.push_back({wi * (cx + r * xs[i]), wi * (cy + r * ys[i]), wi * 1.0, wi});
    }
    return d;
}

class NurbApprox : public CurveApprox {
protected:
    db_ptr Store(const NurbData &d, const double *bounds = nullptr)
    {
        return Nurb(d.degree, d.knots, d.points, d.rational, false, bounds);
    }
    int Run(db_ptr curve) { return OnRecord<gdx_nurb_curve>(curve, gdx__ApproxNurbCurve); }
};

TEST_F(NurbApprox, CubicStaysWithinTheChordToleranceAndParametersMapBack)
{
    const NurbData d = Cubic();
    const db_ptr curve = Store(d);
    for (double tol : {1e-1, 1e-3, 1e-5}) {
        SCOPED_TRACE(tol);
        gdx_FreeApproxWorkspace();
        eam_Desc desc{};
        gdx__ApproxListSpec(0, &desc);
        ASSERT_EQ(gdx_NewApproxWorkspace(GDX_APPROX_NESTED, -1, -1, 0, &desc), 0);
        Use(GDX_TOLERANCE, tol);
        ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
        ASSERT_EQ(Run(curve), 0);
        const std::vector<Vec3> poly = Points();
        const auto exact = [&](double t) { return DeBoor(d.degree, d.knots, d.points, t); };
        EXPECT_LE(MaxDeviation(exact, 0, 4, poly), tol * 1.001);
        // Every point lies on the curve at its stored parameter, which rises from 0 to 1.
        const std::vector<double> s = Parms();
        EXPECT_TRUE(RisingUnit(s));
        for (std::size_t i = 0; i < poly.size(); ++i)
            EXPECT_LE(Dist(poly[i], exact(4 * s[i])), 1e-9) << i;
        // Not wastefully dense: a chord of sagitta tol on the tightest bend is at least
        // sqrt(8 tol / kappa_max) long; the curve is about 25 long, kappa below 3.
        EXPECT_LE(poly.size(), 2 * 25 / std::sqrt(8 * tol / 3) + 20);
        EXPECT_EQ(Ws()->chain_start, 0);
    }
}

TEST_F(NurbApprox, RationalCircleChordsHaveSagittaWithinTolerance)
{
    const double r = 5, tol = 1e-3;
    Use(GDX_TOLERANCE, tol);
    ASSERT_EQ(Run(Store(Circle(r, 2, -1))), 0);
    const std::vector<Vec3> poly = Points();
    double worst = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        EXPECT_NEAR(std::hypot(poly[i].x - 2, poly[i].y + 1), r, 1e-9);
        EXPECT_DOUBLE_EQ(poly[i].z, 1.0);
        if (i + 1 < poly.size()) {
            const double half = Dist(poly[i], poly[i + 1]) / 2;
            worst = std::max(worst, r - std::sqrt(r * r - half * half));
        }
    }
    EXPECT_LE(worst, tol);
    EXPECT_GT(worst, tol / 8); // chords are not needlessly short
    EXPECT_EQ(Dist(poly.front(), poly.back()), 0.0);
}

// Degree 2, knot 1 of multiplicity 3 between two pieces that do not meet: the span before
// ends at its left-hand limit (1, 1), the next starts at (1, 2), one chord joins them.
TEST_F(NurbApprox, JumpAtAFullMultiplicityKnotIsOneChordAndWarns)
{
    const NurbData d{2,
                     {0, 0, 0, 1, 1, 1, 2, 2, 2},
                     {{0, 0, 0, 1}, {0.5, 1, 0, 1}, {1, 1, 0, 1}, {1, 2, 0, 1}, {1.5, 3, 0, 1}, {2, 2, 0, 1}},
                     false};
    for (int method : {GDX_TOLERANCE, GDX_NUM_OF_POINTS_PER_SEG}) {
        SCOPED_TRACE(method);
        Ws()->num_points = 0;
        Use(method, 1e-3);
        mpm_ResetPending(0);
        ASSERT_EQ(Run(Store(d)), 0);
        const std::vector<Vec3> poly = Points();
        std::size_t jump = 0;
        for (std::size_t i = 0; i + 1 < poly.size(); ++i)
            if (Dist(poly[i], {1, 1, 0}) < 1e-12 && Dist(poly[i + 1], {1, 2, 0}) < 1e-12)
                jump = i + 1;
        ASSERT_GT(jump, 0u) << "no chord from (1, 1) to (1, 2)";
        const auto left = [&](double t) { return DeBoor(2, d.knots, d.points, t, true); };
        const auto right = [&](double t) { return DeBoor(2, d.knots, d.points, t); };
        if (method == GDX_TOLERANCE) {
            EXPECT_LE(MaxDeviation(left, 0, 1, Points(0, static_cast<int>(jump))), 1e-3 * 1.001);
            EXPECT_LE(MaxDeviation(right, 1, 2, Points(static_cast<int>(jump))), 1e-3 * 1.001);
            EXPECT_EQ(LastCode(), GDX_DISCONTINUOUS);
            EXPECT_EQ(LastSeverity(), MPM_WARNING);
        }
    }
}

// A C0 corner (multiplicity equal to the degree) is kept as a vertex and draws no warning.
TEST_F(NurbApprox, CornerKnotIsAVertex)
{
    const NurbData d{2,
                     {0, 0, 0, 1, 1, 2, 2, 2},
                     {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1}, {4, 0, 0, 1}},
                     false};
    Use(GDX_TOLERANCE, 1e-4);
    mpm_ResetPending(0);
    ASSERT_EQ(Run(Store(d)), 0);
    const std::vector<Vec3> poly = Points();
    double nearest = 1e300;
    for (const Vec3 &p : poly)
        nearest = std::min(nearest, Dist(p, {2, 0, 0}));
    EXPECT_EQ(nearest, 0.0);
    EXPECT_NE(LastCode(), GDX_DISCONTINUOUS);
}

// Degree 1: the knot points exactly under the methods that keep straight pieces whole;
// the count methods give their counts.
TEST_F(NurbApprox, DegreeOneCounts)
{
    const NurbData d{1,
                     {0, 0, 1, 2, 3, 4, 4},
                     {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1, 1, 1}, {4, 0, 1, 1}},
                     false};
    const db_ptr curve = Store(d);
    struct Case {
        int method;
        double tol;
        int expected;
    };
    const Case cases[] = {
        {GDX_NUM_OF_POINTS_OR_LINEAR, 1e-3, 5}, {GDX_TOLERANCE, 1e-3, 5}, {GDX_NUM_OF_POINTS_PER_SEG, 1e-3, 5},
        {GDX_NUM_OF_POINTS, 1e-3, 7},           // num_u_points
        {GDX_NUM_OF_POINTS_PER_SEG, 0.0, 4 * 3 + 1}, // 4 spans of 4 points, ends shared
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " tol " << c.tol);
        Ws()->num_points = 0;
        Use(c.method, c.tol);
        ASSERT_EQ(gdx_SetApproxNumPnts(7), 0);
        ASSERT_EQ(gdx_SetApproxPntsPerSeg(4), 0);
        ASSERT_EQ(Run(curve), 0);
        const std::vector<Vec3> poly = Points();
        ASSERT_EQ(static_cast<int>(poly.size()), c.expected);
        const auto exact = [&](double t) { return DeBoor(1, d.knots, d.points, t); };
        if (c.expected == 5) {
            for (int i = 0; i < 5; ++i)
                EXPECT_VEC_EQ(poly[i], exact(i));
        }
        if (c.method != GDX_NUM_OF_POINTS) { // even spacing misses the corners
            EXPECT_LE(MaxDeviation(exact, 0, 4, poly), 1e-12);
        }
    }
}

// A degree-1 curve that jumps at a double knot keeps both limit points.
TEST_F(NurbApprox, DegreeOneJumpKeepsBothSides)
{
    Use(GDX_NUM_OF_POINTS_OR_LINEAR, 1e-3);
    ASSERT_EQ(Run(Nurb(1, {0, 0, 1, 1, 2, 2}, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}}, false)), 0);
    const std::vector<Vec3> poly = Points();
    ASSERT_EQ(poly.size(), 4u);
    EXPECT_VEC_EQ(poly[1], (Vec3{1, 0, 0}));
    EXPECT_VEC_EQ(poly[2], (Vec3{1, 1, 0}));
    EXPECT_EQ(LastCode(), GDX_DISCONTINUOUS);
}

// Per span: u_pnts_per_seg points with shared ends under tolerance 0; a fixed count over
// the active range, evenly spaced in the parameter.
TEST_F(NurbApprox, CountMethodsOnACubic)
{
    const NurbData d = Cubic();
    const db_ptr curve = Store(d);
    Use(GDX_NUM_OF_POINTS_PER_SEG, 0.0);
    ASSERT_EQ(gdx_SetApproxPntsPerSeg(5), 0);
    ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
    ASSERT_EQ(Run(curve), 0);
    EXPECT_EQ(Ws()->num_points, 3 * 4 + 1);
    EXPECT_VEC_NEAR(Points()[4], DeBoor(3, d.knots, d.points, 1.0), 1e-12);
    EXPECT_TRUE(RisingUnit(Parms()));

    Ws()->num_points = 0;
    Use(GDX_NUM_OF_POINTS, 1e-3);
    ASSERT_EQ(gdx_SetApproxNumPnts(9), 0);
    ASSERT_EQ(Run(curve), 0);
    ASSERT_EQ(Ws()->num_points, 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_VEC_NEAR(Points()[i], DeBoor(3, d.knots, d.points, 0.5 * i), 1e-12) << i;
        EXPECT_DOUBLE_EQ(Parms()[i], i / 8.0);
    }
}

// Bounds inside the domain: the approximation covers exactly the bounds; a bound within
// KNOT_TOL short of a knot is moved onto it.
TEST_F(NurbApprox, ActiveRange)
{
    const NurbData d = Cubic();
    const double bounds[2] = {1.0 - 1e-11, 3.2};
    Use(GDX_TOLERANCE, 1e-4);
    ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
    ASSERT_EQ(Run(Store(d, bounds)), 0);
    const std::vector<Vec3> poly = Points();
    const auto exact = [&](double t) { return DeBoor(3, d.knots, d.points, t); };
    EXPECT_VEC_NEAR(poly.front(), exact(1.0), 1e-13);
    EXPECT_VEC_NEAR(poly.back(), exact(3.2), 1e-12);
    EXPECT_LE(MaxDeviation(exact, 1.0, 3.2, poly), 1e-4 * 1.001);
    const std::vector<double> s = Parms();
    EXPECT_TRUE(RisingUnit(s));
    for (std::size_t i = 0; i < poly.size(); ++i)
        EXPECT_LE(Dist(poly[i], exact(1.0 + 2.2 * s[i])), 1e-9);
}

TEST_F(NurbApprox, Errors)
{
    const db_ptr curve = Store(Cubic());
    {
        void *record = nullptr;
        mda_LockGuard lock;
        ASSERT_EQ(lock.Lock(0, curve, &record), 0);
        auto *rec = static_cast<gdx_nurb_curve *>(record);
        const int saved = rec->num_of_ctrl_pts;
        rec->num_of_ctrl_pts = saved + 1; // knots and points disagree
        EXPECT_EQ(gdx__ApproxNurbCurve(0, rec), GDX_BADDATA);
        rec->num_of_ctrl_pts = saved;
        gdx_FreeApproxWorkspace();
        EXPECT_EQ(gdx__ApproxNurbCurve(0, rec), GDX_NOAPPROXDATA);
    }
}

} // namespace
