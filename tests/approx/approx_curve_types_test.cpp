// Tests of the curve approximators other than the NURB one and of the dispatcher: arc
// counts and chords against the circle, conics and splines against their closed forms,
// polyline counts and polygons, composite joints, reversal, gaps and parameters, and the
// point tolerance and chain handling of the dispatcher and of gdx__ApproxCurveEntity.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "approx_curve_support.h"
#include "mpm.h"

namespace {

using approx_curve_test::CurveApprox;
using approx_curve_test::MaxDeviation;
using approx_curve_test::RisingUnit;
using gdx_curve_test::Dist;
using gdx_curve_test::LastCode;
using gdx_curve_test::LastSeverity;
using gdx_curve_test::Vec3;

constexpr double kPi = std::numbers::pi;

// A rigid placement: the rotation by 0.7 about z, then by 0.4 about x, then (1, -2, 3).
mth_Matrix34 Placement()
{
    const double cz = std::cos(0.7), sz = std::sin(0.7), cx = std::cos(0.4), sx = std::sin(0.4);
    // Rx * Rz, row-major, translation in the last column.
    return {{cz, -sz, 0, 1, cx * sz, cx * cz, -sx, -2, sx * sz, sx * cz, cx, 3}};
}
Vec3 Place(const mth_Matrix34 &m, Vec3 p)
{
    const double *a = m.m;
    return {a[0] * p.x + a[1] * p.y + a[2] * p.z + a[3], a[4] * p.x + a[5] * p.y + a[6] * p.z + a[7],
            a[8] * p.x + a[9] * p.y + a[10] * p.z + a[11]};
}

class CurveTypes : public CurveApprox {
protected:
    // Two cubic segments on [0, 1] and [1, 3]: (t + t^3, t^2, 0) on the first, and from
    // second_start on with the local s = t - 1 on the second; they meet when second_start is
    // (2, 1, 0).
    db_ptr SplineFixture(Vec3 second_start)
    {
        return Spline(3, {0, 1, 3},
                      {{0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0},
                       {second_start.x, 4, 0, -0.5, second_start.y, 2, -1, 0, second_start.z, 0, 0.2, 0}});
    }
    int Run(db_ptr curve, int flags = 0)
    {
        void *record = nullptr;
        mda_LockGuard lock;
        EXPECT_EQ(lock.Lock(0, curve, &record), 0);
        return lock.Release(gdx__ApproxCurve(flags, record));
    }
};

// ---- arcs ----

TEST_F(CurveTypes, ArcCounts)
{
    struct Case {
        int method;
        double tol, radius, span;
        int per_seg_or_num, expected;
    };
    const Case cases[] = {
        {GDX_TOLERANCE, 0.01, 10, kPi / 2, 0, 19},              // a = 2 acos(0.999): 17.6 chords
        {GDX_TOLERANCE, 20, 10, 2 * kPi, 0, 4},                 // tol >= r: span / pi = 2, raised to 4
        {GDX_TOLERANCE, 20, 10, 1.0, 0, 3},                     // at least 3 for a partial arc
        {GDX_NUM_OF_POINTS_PER_SEG, 0.01, 10, kPi, 10, 19},     // 2p - 1, below the tolerance count
        {GDX_NUM_OF_POINTS_PER_SEG, 0.1, 1, kPi, 10, 5},        // the tolerance count is smaller
        {GDX_NUM_OF_POINTS_PER_SEG, 0.0, 1, 2 * kPi, 10, 37},   // 4p - 3, no tolerance count
        {GDX_NUM_OF_POINTS, 0.01, 1, 2 * kPi, 3, 4},            // a full turn gets 4
        {GDX_NUM_OF_POINTS_OR_LINEAR, 0.01, 1, 1.0, 7, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " tol " << c.tol << " r " << c.radius
                                        << " span " << c.span);
        Ws()->num_points = 0;
        Use(c.method, c.tol);
        if (c.method == GDX_NUM_OF_POINTS_PER_SEG) {
            ASSERT_EQ(gdx_SetApproxPntsPerSeg(c.per_seg_or_num), 0);
        } else if (c.method != GDX_TOLERANCE) {
            ASSERT_EQ(gdx_SetApproxNumPnts(c.per_seg_or_num), 0);
        }
        ASSERT_EQ(Run(Arc(0, 0, 0, c.radius, 0.3, 0.3 + c.span)), 0);
        EXPECT_EQ(Ws()->num_points, c.expected);
    }
}

TEST_F(CurveTypes, PlacedArcChordsStayOnTheCircleWithinTolerance)
{
    const mth_Matrix34 m = Placement();
    const double r = 4, tol = 1e-3, a0 = -1.0, a1 = 2.5;
    Use(GDX_TOLERANCE, tol);
    ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
    ASSERT_EQ(Run(Arc(1, 2, 0.5, r, a0, a1, &m)), 0);
    const std::vector<Vec3> poly = Points();
    const std::vector<double> s = Parms();
    EXPECT_TRUE(RisingUnit(s));
    const auto exact = [&](double a) { return Place(m, {1 + r * std::cos(a), 2 + r * std::sin(a), 0.5}); };
    for (std::size_t i = 0; i < poly.size(); ++i)
        EXPECT_VEC_NEAR(poly[i], exact(a0 + s[i] * (a1 - a0)), 1e-12) << i;
    const double dev = MaxDeviation(exact, a0, a1, poly);
    EXPECT_LE(dev, tol);
    EXPECT_GT(dev, tol / 2);
}

TEST_F(CurveTypes, ArcCountErrors)
{
    Use(GDX_TOLERANCE, 1e-15);
    double step = 0;
    int count = 0;
    // A chord angle that rounds away, and a count no workspace could hold.
    EXPECT_EQ(gdx__ArcNumPoints(0, 1, 1e20, &step, &count), GDX_NOCONVERGE);
    EXPECT_EQ(count, 0);
    Use(GDX_TOLERANCE, 1e-9);
    EXPECT_EQ(gdx__ArcNumPoints(0, 2 * kPi, 1e6, &step, &count), GDX_TOOMANYPNTS);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Run(Arc(0, 0, 0, 1e6, 0, 2 * kPi)), GDX_TOOMANYPNTS);
    EXPECT_EQ(Ws()->num_points, 0);
}

// ---- conics ----

struct ConicCase {
    int form;
    double coeffs[5];
    double t0, t1;
    std::function<Vec3(double)> plane_point; // in the conic's own plane, before placement
};

std::vector<ConicCase> Conics()
{
    return {
        {GDX_CONIC_PARABOLA, {1, -1, 0.5, 0, 2}, -3, 2, [](double t) { return Vec3{0.25 * t * t + 1, 0.5 * t - 1, 2}; }},
        {GDX_CONIC_ELLIPSE, {3, 1, 0.5, 0.5, -1}, 0.2, 2 * kPi + 0.2,
         [](double t) { return Vec3{3 * std::cos(t) + 0.5, std::sin(t) + 0.5, -1}; }},
        {GDX_CONIC_HYPERBOLA, {1, 2, 0, 1, 0}, -1.2, 1.0,
         [](double t) { return Vec3{1 / std::cos(t), 2 * std::tan(t) + 1, 0}; }},
    };
}

TEST_F(CurveTypes, ConicsWithinToleranceTurnedAndPlaced)
{
    const mth_Matrix34 m = Placement();
    const double angle = 0.6, tol = 1e-3;
    for (const ConicCase &c : Conics()) {
        SCOPED_TRACE(c.form);
        Ws()->num_points = 0;
        Use(GDX_TOLERANCE, tol);
        ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
        ASSERT_EQ(Run(Conic(c.form, c.coeffs, c.t0, c.t1, angle, &m)), 0);
        const auto exact = [&](double t) {
            const Vec3 p = c.plane_point(t);
            return Place(m, {p.x * std::cos(angle) - p.y * std::sin(angle), p.x * std::sin(angle) + p.y * std::cos(angle), p.z});
        };
        const std::vector<Vec3> poly = Points();
        const std::vector<double> s = Parms();
        EXPECT_TRUE(RisingUnit(s));
        for (std::size_t i = 0; i < poly.size(); ++i)
            EXPECT_VEC_NEAR(poly[i], exact(c.t0 + s[i] * (c.t1 - c.t0)), 1e-9) << i;
        EXPECT_LE(MaxDeviation(exact, c.t0, c.t1, poly), tol * 1.001);
    }
}

TEST_F(CurveTypes, ConicCountMethods)
{
    const ConicCase c = Conics()[1]; // the full ellipse
    struct Case {
        int method, count, expected;
    };
    // Fixed count n; per segment p per quarter turn begun of the ellipse's angle (4p - 3
    // for the full turn).
    for (const Case &k : {Case{GDX_NUM_OF_POINTS, 9, 9}, Case{GDX_NUM_OF_POINTS_PER_SEG, 5, 17}}) {
        SCOPED_TRACE(k.method);
        Ws()->num_points = 0;
        Use(k.method, k.method == GDX_NUM_OF_POINTS_PER_SEG ? 0.0 : 1e-3);
        ASSERT_EQ(gdx_SetApproxNumPnts(k.count), 0);
        ASSERT_EQ(gdx_SetApproxPntsPerSeg(k.count), 0);
        ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
        ASSERT_EQ(Run(Conic(c.form, c.coeffs, c.t0, c.t1)), 0);
        ASSERT_EQ(Ws()->num_points, k.expected);
        const std::vector<double> s = Parms();
        for (int i = 0; i < k.expected; ++i) {
            EXPECT_NEAR(s[i], i / (k.expected - 1.0), 1e-12);
            EXPECT_VEC_NEAR(Points()[i], c.plane_point(c.t0 + s[i] * (c.t1 - c.t0)), 1e-12);
        }
    }
}

TEST_F(CurveTypes, PowerBasisConicRecordIsRefused)
{
    Use(GDX_TOLERANCE, 1e-3);
    EXPECT_EQ(Run(Conic(GDX_CONIC_POLYNOMIAL, {1, 2, 3, 4, 5}, 0, 1)), GDX_BADDATA);
}

// ---- splines ----

Vec3 SplinePoint(double t, Vec3 second_start)
{
    if (t <= 1)
        return {t + t * t * t, t * t, 0};
    const double s = t - 1;
    return {second_start.x + 4 * s - 0.5 * s * s * s, second_start.y + 2 * s - s * s, second_start.z + 0.2 * s * s};
}

TEST_F(CurveTypes, SplineWithinToleranceAndJumps)
{
    for (const Vec3 start : {Vec3{2, 1, 0}, Vec3{2, 1.5, 0}}) {
        SCOPED_TRACE(start.y);
        Ws()->num_points = 0;
        Use(GDX_TOLERANCE, 1e-4);
        ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
        mpm_ResetPending(0);
        ASSERT_EQ(Run(SplineFixture(start)), 0);
        const std::vector<Vec3> poly = Points();
        const std::vector<double> s = Parms();
        EXPECT_TRUE(RisingUnit(s));
        std::size_t joint = 0;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            // At the joint parameter both ends of a jump are right.
            const double t = 3 * s[i];
            const double off = std::min(Dist(poly[i], SplinePoint(t, start)),
                                        std::fabs(t - 1) < 1e-12 ? Dist(poly[i], start) : 1e300);
            EXPECT_LE(off, 1e-9) << i;
            if (joint == 0 && 3 * s[i] >= 1)
                joint = i;
        }
        const bool jumps = start.y != 1;
        EXPECT_EQ(LastCode() == GDX_DISCONTINUOUS, jumps);
        if (jumps) {
            // (2, 1, 0) ends the first segment, (2, 1.5, 0) starts the second: one chord.
            ASSERT_GT(joint, 0u);
            EXPECT_VEC_EQ(poly[joint], (Vec3{2, 1, 0}));
            EXPECT_VEC_EQ(poly[joint + 1], start);
        }
        const auto first = [&](double t) { return SplinePoint(t, start); };
        EXPECT_LE(MaxDeviation(first, 0, 1, Points(0, static_cast<int>(joint) + 1)), 1e-4 * 1.001);
        EXPECT_LE(MaxDeviation(first, 1.0 + 1e-15, 3, Points(static_cast<int>(joint) + (jumps ? 1 : 0))),
                  1e-4 * 1.001);
    }
}

TEST_F(CurveTypes, SplineFixedCount)
{
    Use(GDX_NUM_OF_POINTS, 1e-3);
    ASSERT_EQ(gdx_SetApproxNumPnts(7), 0);
    ASSERT_EQ(Run(SplineFixture({2, 1, 0})), 0);
    ASSERT_EQ(Ws()->num_points, 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_VEC_NEAR(Points()[i], SplinePoint(0.5 * i, {2, 1, 0}), 1e-12) << i;
}

// ---- polylines ----

TEST_F(CurveTypes, PolylineMethods)
{
    const std::vector<Vec3> v = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 2, 1}};
    const db_ptr line = Polyline(v);
    Use(GDX_TOLERANCE, 1e-3);
    ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
    ASSERT_EQ(Run(line), 0);
    ASSERT_EQ(Ws()->num_points, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_VEC_EQ(Points()[i], v[i]);
        EXPECT_DOUBLE_EQ(Parms()[i], i / 3.0);
    }

    // Per segment with tolerance 0: p - 1 new points on each of the 3 segments.
    Ws()->num_points = 0;
    Use(GDX_NUM_OF_POINTS_PER_SEG, 0.0);
    ASSERT_EQ(gdx_SetApproxPntsPerSeg(4), 0);
    ASSERT_EQ(Run(line), 0);
    EXPECT_EQ(Ws()->num_points, 10);
    EXPECT_TRUE(RisingUnit(Parms()));

    // A fixed count spread evenly over the vertex range; the last point is the last
    // vertex exactly.
    Ws()->num_points = 0;
    Use(GDX_NUM_OF_POINTS, 1e-3);
    ASSERT_EQ(gdx_SetApproxNumPnts(7), 0);
    ASSERT_EQ(Run(line), 0);
    ASSERT_EQ(Ws()->num_points, 7);
    EXPECT_VEC_EQ(Points()[6], v[3]);
    EXPECT_VEC_NEAR(Points()[3], (Vec3{1, 1, 0}), 1e-12); // f = 1/2: the middle of segment 1
    EXPECT_DOUBLE_EQ(Parms()[3], 0.5);
}

TEST_F(CurveTypes, ClosedPlanarPolylineInMeshModeIsOnePolygon)
{
    const db_ptr square = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    {
        void *record = nullptr;
        mda_LockGuard lock;
        ASSERT_EQ(lock.Lock(0, square, &record), 0);
        static_cast<gdx_polyline *>(record)->planar = 1;
        static_cast<gdx_polyline *>(record)->closed = 1;
        ASSERT_EQ(lock.Release(0, MDA_UNLOCK_MODIFIED), 0);
    }
    Use(GDX_TOLERANCE, 1e-3);
    ASSERT_EQ(Run(square), 0);
    EXPECT_EQ(Ws()->num_pairs, 0); // not in mesh mode
    ASSERT_EQ(gdx_SetApproxMeshFlag(1), 0);
    Ws()->num_points = 2; // a polyline that is not the first in the workspace
    ASSERT_EQ(Run(square), 0);
    ASSERT_EQ(Ws()->num_pairs, 1);
    EXPECT_EQ(Ws()->pairs[0].first, 2);
    EXPECT_EQ(Ws()->pairs[0].second, 6);
    ASSERT_EQ(Ws()->num_strips, 1);
    EXPECT_EQ(Ws()->strip_ends[0], 1);
}

// ---- composites ----

class Composites : public CurveTypes {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CurveTypes::SetUp());
        line_ = Line({0, 0, 0}, {2, 0, 0}, 0, 2);
        // The quarter circle about (2, 0) from (3, 0) to (2, 1).
        arc_ = Arc(2, 0, 0, 1, 0, kPi / 2);
        tail_ = Polyline({{3, 0, 0}, {4, 0, 0}, {4, 1, 0}});
    }
    db_ptr line_ = 0, arc_ = 0, tail_ = 0;
};

TEST_F(Composites, ReversedMemberJointsOnceAndRisingParameters)
{
    // The line ends at (2, 1), where the reversed arc starts.
    const db_ptr line = Line({0, 1, 0}, {2, 1, 0}, 0, 2);
    const db_ptr comp = Composite({line, arc_, tail_}, {1, 0, 1});
    Use(GDX_TOLERANCE, 1e-3);
    ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
    ASSERT_EQ(Run(comp), 0);
    const std::vector<Vec3> poly = Points();
    for (std::size_t i = 0; i + 1 < poly.size(); ++i)
        EXPECT_GT(Dist(poly[i], poly[i + 1]), 1e-9) << "repeated point at " << i;
    EXPECT_VEC_EQ(poly.front(), (Vec3{0, 1, 0}));
    EXPECT_VEC_NEAR(poly.back(), (Vec3{4, 1, 0}), 1e-15);
    // The arc comes out from (2, 1) to (3, 0): y falls along it.
    for (std::size_t i = 1; i + 1 < poly.size(); ++i)
        if (poly[i].x > 2 && poly[i].x < 3) {
            EXPECT_LT(poly[i].y, poly[i - 1].y + 1e-12) << i;
        }
    const std::vector<double> s = Parms();
    EXPECT_TRUE(RisingUnit(s));
    // Each point lies on the composite at its parameter (the composite's own evaluator).
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Vec3 at = Eval(GDX_NORMALISED, comp, s[i], 0)[0];
        EXPECT_VEC_NEAR(poly[i], at, 1e-9) << i << " at " << s[i];
    }
}

TEST_F(Composites, GapsOfADiscontinuousCompositeStartNewChains)
{
    // The arc in its own sense starts at (3, 0), one unit past the line's end.
    const db_ptr comp = Composite({line_, arc_}, {1, 1});
    Use(GDX_TOLERANCE, 1e-3);
    ASSERT_EQ(gdx__ApproxCurveEntity(0, comp), 0);
    EXPECT_EQ(Ws()->num_chains, 1); // any continuity but -1 bridges the gap
    {
        void *record = nullptr;
        mda_LockGuard lock;
        ASSERT_EQ(lock.Lock(0, comp, &record), 0);
        static_cast<gdx_comp_curve *>(record)->continuity = -1;
        ASSERT_EQ(lock.Release(0, MDA_UNLOCK_MODIFIED), 0);
    }
    Ws()->num_points = Ws()->num_chains = Ws()->chain_start = 0;
    ASSERT_EQ(gdx__ApproxCurveEntity(0, comp), 0);
    ASSERT_EQ(Ws()->num_chains, 2);
    EXPECT_EQ(Ws()->chain_ends[0], 2); // the line's two ends
    EXPECT_EQ(Ws()->chain_ends[1], Ws()->num_points);
    EXPECT_VEC_EQ(Points()[2], (Vec3{3, 0, 0}));
}

// ---- trim curves ----

// The piece of a circle between two angles, in either sense: every point on the circle
// inside the piece, the ends exactly at the base's points at t0 and t1, within tolerance.
TEST_F(CurveTypes, TrimCurveCoversItsPieceOnly)
{
    const double r = 2, tol = 1e-3, t0 = 0.5, t1 = 2.0;
    const db_ptr arc = Arc(1, 1, 0, r, 0, 2 * kPi);
    const auto exact = [&](double a) { return Vec3{1 + r * std::cos(a), 1 + r * std::sin(a), 0}; };
    for (int sense : {1, 0}) {
        SCOPED_TRACE(sense);
        Ws()->num_points = 0;
        Use(GDX_TOLERANCE, tol);
        const double from = sense ? t0 : t1, to = sense ? t1 : t0;
        ASSERT_EQ(Run(Trim(sense, from, to, arc)), 0);
        const std::vector<Vec3> poly = Points();
        ASSERT_GE(poly.size(), 3u);
        EXPECT_VEC_NEAR(poly.front(), exact(from), 1e-12);
        EXPECT_VEC_NEAR(poly.back(), exact(to), 1e-12);
        for (const Vec3 &p : poly) {
            EXPECT_NEAR(std::hypot(p.x - 1, p.y - 1), r, 1e-12);
            const double a = std::atan2(p.y - 1, p.x - 1);
            EXPECT_GE(a, t0 - 1e-12);
            EXPECT_LE(a, t1 + 1e-12);
        }
        EXPECT_LE(MaxDeviation(exact, t0, t1, poly), tol);
    }
    EXPECT_EQ(gdx_curve_test::LockCount(arc), 0u);
}

// ---- the dispatcher and the entity wrapper ----

TEST_F(CurveTypes, PointToleranceIsLoweredDuringTheCallAndRestored)
{
    // A jump of 5e-4 between the segments: below the default MODEL_SPACE_PNT_TOL 1e-3, above
    // 1% of the chord tolerance, so only the lowered tolerance sees it.
    const db_ptr spline = SplineFixture({2, 1.0005, 0});
    Use(GDX_TOLERANCE, 1e-4);
    ASSERT_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, 1e-3);
    mpm_ResetPending(0);
    ASSERT_EQ(Run(spline), 0);
    EXPECT_EQ(LastCode(), GDX_DISCONTINUOUS);
    EXPECT_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, 1e-3);
    // Not lowered under a coarse tolerance; restored also after a failure.
    Use(GDX_TOLERANCE, 0.01);
    mpm_ResetPending(0);
    ASSERT_EQ(Run(spline), 0);
    EXPECT_NE(LastCode(), GDX_DISCONTINUOUS);
    Use(GDX_TOLERANCE, 1e-4);
    const db_ptr offset = Offset({0, 0, 1}, 1, 0, 1, Polyline({{1, 0, 0}}));
    const gdx_ApproxWorkspace *ws = Ws();
    EXPECT_EQ(Run(offset), GDX_OFFSETISPNT);
    EXPECT_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, 1e-3);
    EXPECT_EQ(Ws(), ws);
}

TEST_F(CurveTypes, DispatcherErrors)
{
    Use(GDX_TOLERANCE, 1e-3);
    auto *plane = NewRecord<gdx_plane>(GDX_PLANE);
    EXPECT_EQ(gdx__ApproxCurve(0, plane), GDX_ENTITYNOTCURVE);
    EXPECT_EQ(LastSeverity(), MPM_ERROR);
    mda_FreeMem(0, plane);
    gdx_FreeApproxWorkspace();
    EXPECT_EQ(gdx__ApproxCurveEntity(0, Line({0, 0, 0}, {1, 0, 0})), GDX_NOAPPROXDATA);
}

TEST_F(CurveTypes, EntityWrapperClosesTheChainAlsoAfterAFailure)
{
    const db_ptr line = Line({0, 0, 0}, {1, 0, 0});
    const db_ptr bad = Offset({0, 0, 1}, 1, 0, 1, Polyline({{1, 0, 0}}));
    Use(GDX_TOLERANCE, 1e-3);
    ASSERT_EQ(gdx__ApproxCurveEntity(0, line), 0);
    ASSERT_EQ(gdx__ApproxCurveEntity(0, line), 0);
    EXPECT_EQ(Ws()->num_chains, 2);
    EXPECT_EQ(Ws()->chain_ends[1], 4);
    EXPECT_EQ(gdx__ApproxCurveEntity(0, Composite({line, bad})), GDX_OFFSETISPNT);
    EXPECT_EQ(Ws()->num_chains, 3);
    EXPECT_EQ(Ws()->chain_ends[2], Ws()->num_points);
    EXPECT_EQ(gdx_curve_test::LockCount(line), 0u);
}

} // namespace
