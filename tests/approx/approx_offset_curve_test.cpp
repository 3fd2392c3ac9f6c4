// Tests of the linear approximation of offset curves: every point and every chord against
// the exact offset C + d unit(n x C') built from the base's own evaluation, arcs offset to
// and past their centre, corners, cusps, offsets of offsets, composites and the errors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "approx_curve_support.h"

namespace {

using approx_curve_test::CurveApprox;
using approx_curve_test::MaxDeviation;
using approx_curve_test::PolylineDistance;
using gdx_curve_test::Hom;
using gdx_curve_test::LastCode;
using gdx_curve_test::LockCount;
using gdx_curve_test::Vec3;

class OffsetCurves : public CurveApprox {
protected:
    // Approximates a stored curve through the curve dispatcher into a fresh chain.
    int Run(db_ptr curve)
    {
        Ws()->num_points = 0;
        Ws()->chain_start = 0;
        Ws()->num_chains = 0;
        return gdx__ApproxCurveEntity(0, curve);
    }
    // The exact offset of a curve at t: C(t) + d unit(n x C'(t)), from the curve's own
    // evaluation (with left the left-hand limit).
    static Vec3 ExactOffset(db_ptr base, Vec3 n, double d, double t, bool left = false)
    {
        const auto c = Eval(left ? GDX_LEFT_U : 0, base, t, 1);
        const double nn = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        const Vec3 u{n.x / nn, n.y / nn, n.z / nn};
        Vec3 w{u.y * c[1].z - u.z * c[1].y, u.z * c[1].x - u.x * c[1].z, u.x * c[1].y - u.y * c[1].x};
        const double len = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
        w = {w.x / len, w.y / len, w.z / len};
        return {c[0].x + d * w.x, c[0].y + d * w.y, c[0].z + d * w.z};
    }
    using Exact = std::function<Vec3(double, bool)>;
    // The exact offset densely sampled over [t0, t1], both limits at every sample, so that
    // the samples run through a break of the offset.
    static std::vector<Vec3> Samples(const Exact &f, double t0, double t1, int n)
    {
        std::vector<Vec3> out;
        for (int i = 0; i <= n; ++i) {
            const double t = t0 + (t1 - t0) * i / n;
            if (i > 0)
                out.push_back(f(t, true));
            out.push_back(f(t, false));
        }
        return out;
    }
    // Both ways: every approximating point lies on the exact offset, and the exact offset
    // lies within tol of the approximation's chords.
    // The midpoint test bounds a chord's error at its middle; elsewhere on the piece it
    // may be slightly larger, hence the 2% over the tolerance for the chords.
    static void ExpectFollows(const Exact &exact, double t0, double t1, double tol, const std::string &what,
                              int samples = 4000)
    {
        const std::vector<Vec3> poly = Points();
        ASSERT_GE(poly.size(), 2u) << what;
        const std::vector<Vec3> dense = Samples(exact, t0, t1, samples);
        double worst = 0;
        for (const Vec3 &q : poly)
            worst = std::max(worst, PolylineDistance(q, dense));
        EXPECT_LE(worst, tol) << what << ": a point off the offset";
        double chord = 0;
        for (const Vec3 &q : dense)
            chord = std::max(chord, PolylineDistance(q, poly));
        EXPECT_LE(chord, tol * 1.02) << what << ": a chord off the offset";
    }
    // Changes a stored record's fields in place.
    template <class R>
    static void Modify(db_ptr handle, const std::function<void(R *)> &change)
    {
        void *record = nullptr;
        mda_LockGuard lock;
        ASSERT_EQ(lock.Lock(0, handle, &record), 0);
        change(static_cast<R *>(record));
        ASSERT_EQ(lock.Release(0, MDA_UNLOCK_MODIFIED), 0);
    }
};

struct BaseCase {
    const char *name;
    db_ptr base;
    double t0, t1; // the offset's range, in the base's parameter
    double distance;
};

TEST_F(OffsetCurves, PointsAndChordsFollowTheExactOffset)
{
    const std::vector<BaseCase> cases = {
        {"arc", Arc(1, 2, 0.5, 5, 0.2, 4.0), 0.2, 4.0, 1.0},
        {"clipped arc", Arc(0, 0, 0, 5, 0.0, 2 * std::numbers::pi), 1.0, 2.5,
         -1.5},
        {"ellipse turned", Conic(GDX_CONIC_ELLIPSE, {4, 2, 0, 0, 0.5}, 0, 5, 0.7),
         0, 5, 0.5},
        {"parabola", Conic(GDX_CONIC_PARABOLA, {0, 0, 0.5, 0, 0}, -3, 3), -3, 3,
         0.4},
        {"hyperbola", Conic(GDX_CONIC_HYPERBOLA, {2, 1, 0, 0, 0}, -1, 1), -1, 1,
         -0.3},
        {"rational cubic",
         Nurb(3, {0, 0, 0, 0, 0.4, 1, 1, 1, 1},
                           {{0, 0, 0, 1}, {2, 6, 0, 2}, {4, -1, 0, 1}, {9, 4, 0, 1.5}, {8, 0, 0, 1}}, true),
         0.0, 1.0, 0.6},
        {"cubic over part of its range",
         Nurb(3, {0, 0, 0, 0, 1, 2, 2, 2, 2},
                           {{0, 0, 0, 1}, {1, 3, 0, 1}, {3, 3, 0, 1}, {5, -1, 0, 1}, {6, 1, 0, 1}}, false),
         0.3, 1.7, -0.8},
        {"degree-1 corner",
         Nurb(1, {0, 0, 1, 2, 2}, {{0, 0, 0, 1}, {10, 0, 0, 1}, {10, 10, 0, 1}}, false),
         0, 2, 1.0},
        {"quadratic with a corner knot",
         Nurb(2, {0, 0, 0, 0.5, 0.5, 1, 1, 1},
                           {{0, 0, 0, 1}, {5, 2, 0, 1}, {10, 0, 0, 1}, {12, 5, 0, 1}, {10, 10, 0, 1}}, false),
         0, 1, 0.7},
        {"spline",
         // x = t, y = t^2 on [0, 1]; then x = 1 + t, y = 1 + 2t - t^3 on [0, 1].
         Spline(3, {0, 1, 2}, {{0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 1, 2, 0, -1, 0, 0, 0, 0}}),
         0.25, 2.0, 0.3},
        {"composite",
         Composite({Arc(0, 0, 0, 2, 0, std::numbers::pi / 2),
                    Nurb(2, {0, 0, 0, 1, 1, 1}, {{0, 2, 0, 1}, {-2, 2, 0, 1}, {-3, 0, 0, 1}}, false)}),
         0.0, std::numbers::pi / 2 + 1, 0.25},
        {"trim of a cubic",
         Trim(1, 0.2, 0.9,
              Nurb(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0, 1}, {1, 3, 0, 1}, {3, 3, 0, 1}, {4, 0, 0, 1}}, false)),
         0.0, 0.7, 0.4},
        {"reversed trim of an arc",
         Trim(0, 2.5, 0.5, Arc(0, 0, 0, 3, 0, 3)), 0.0, 2.0, 0.5},
    };
    for (const double tol : {1e-2, 1e-4}) {
        for (const BaseCase &c : cases) {
            const db_ptr base = c.base;
            const db_ptr offset = Offset({0, 0, 2}, c.distance, c.t0, c.t1, base);
            Use(GDX_TOLERANCE, tol);
            ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
            ASSERT_EQ(Run(offset), 0) << c.name;
            const Exact exact = [&](double t, bool left) { return ExactOffset(base, {0, 0, 1}, c.distance, t, left); };
            ExpectFollows(exact, c.t0, c.t1, tol, std::string(c.name) + " at " + std::to_string(tol));
            EXPECT_TRUE(approx_curve_test::RisingUnit(Parms())) << c.name;
            EXPECT_EQ(LockCount(offset), 0u);
            EXPECT_EQ(LockCount(base), 0u);
        }
    }
}

TEST_F(OffsetCurves, ConicOnATiltedPlaneIsOffsetInsideItsPlane)
{
    // A quarter turn about x: the conic's own xy plane becomes the model's xz plane, whose
    // normal is -y. The offset stays in that plane, at the distance from the ellipse.
    mth_Matrix34 tilt{};
    const double m[12] = {1, 0, 0, 1, 0, 0, -1, 2, 0, 1, 0, 3};
    std::copy(m, m + 12, tilt.m);
    const db_ptr ellipse = Conic(GDX_CONIC_ELLIPSE, {4, 2, 0, 0, 0}, 0, 2 * std::numbers::pi, 0.3, &tilt);
    for (const int method : {GDX_TOLERANCE, GDX_NUM_OF_POINTS}) {
        Use(method, 1e-3);
        ASSERT_EQ(gdx_SetApproxNumPnts(50), 0);
        ASSERT_EQ(Run(Offset({0, -1, 0}, 0.5, 0, 2 * std::numbers::pi, ellipse)), 0);
        const auto exact = [&](double t) { return ExactOffset(ellipse, {0, -1, 0}, 0.5, t); };
        const std::vector<Vec3> dense =
            Samples([&](double t, bool) { return exact(t); }, 0, 2 * std::numbers::pi, 4000);
        for (const Vec3 &q : Points()) {
            EXPECT_NEAR(q.y, 2.0, 1e-12);
            EXPECT_LE(PolylineDistance(q, dense), 1e-3);
        }
        if (method == GDX_TOLERANCE) {
            EXPECT_LE(MaxDeviation(exact, 0, 2 * std::numbers::pi, Points()), 1e-3 * (1 + 1e-6));
        }
    }
}

TEST_F(OffsetCurves, ArcsTowardAndPastTheirCentre)
{
    // Radius 5 about (1, 2): the normal along the arc's z axis moves it towards the centre.
    struct Row {
        double nz, d, radius; // expected radius of the points
    };
    const Row rows[] = {{1, 1, 4}, {-1, 1, 6}, {1, 2, 3}, {1, 5, 0}, {1, 7, 2}, {-1, -7, 2}};
    const double a0 = 0.5, a1 = 2.5;
    const db_ptr arc = Arc(1, 2, 0.5, 5, a0, a1);
    for (const Row &r : rows) {
        Use(GDX_TOLERANCE, 1e-3);
        ASSERT_EQ(Run(Offset({0, 0, r.nz}, r.d, a0, a1, arc)), 0) << r.d;
        const std::vector<Vec3> pts = Points();
        ASSERT_GE(pts.size(), 3u);
        for (const Vec3 &q : pts) {
            EXPECT_NEAR(std::hypot(q.x - 1, q.y - 2), r.radius, 1e-12) << r.d;
            EXPECT_EQ(q.z, 0.5);
        }
        // Past the centre every point lies across it from its base point, still at the
        // distance from it; the chords keep the tolerance on the smaller circle.
        const double signed_r = 5 - r.nz * r.d;
        const auto exact = [&](double t) { return Vec3{1 + signed_r * std::cos(t), 2 + signed_r * std::sin(t), 0.5}; };
        EXPECT_LE(MaxDeviation(exact, a0, a1, pts), 1e-3 * (1 + 1e-6)) << r.d;
        if (signed_r < 0) {
            const Vec3 base{1 + 5 * std::cos(a0), 2 + 5 * std::sin(a0), 0.5};
            EXPECT_NEAR(gdx_curve_test::Dist(pts.front(), base), std::fabs(r.d), 1e-12);
        }
    }
    // A range that misses the arc is refused; one of a single angle gives its point.
    Use(GDX_TOLERANCE, 1e-3);
    EXPECT_EQ(Run(Offset({0, 0, 1}, 1, 3.0, 4.0, arc)), GDX_PARMOUTOFRANGE);
    ASSERT_EQ(Run(Offset({0, 0, 1}, 1, 1.0, 1.0, arc)), 0);
    ASSERT_EQ(Ws()->num_points, 1);
}

TEST_F(OffsetCurves, PolylineSegmentsMoveSquareToThemselves)
{
    const db_ptr ell = Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    struct Row {
        int method;
        double t0, t1;
        std::vector<Vec3> expected;
    };
    const std::vector<Row> rows = {
        // Both ends of the corner: the first segment's offset ends at (10, 1), the second's
        // begins at (9, 0).
        {GDX_TOLERANCE, 0, 2, {{0, 1, 0}, {10, 1, 0}, {9, 0, 0}, {9, 10, 0}}},
        {GDX_TOLERANCE, 0.5, 1.5, {{5, 1, 0}, {10, 1, 0}, {9, 0, 0}, {9, 5, 0}}},
        // Five points over the range: the one at the vertex on the segment leaving it.
        {GDX_NUM_OF_POINTS, 0, 2, {{0, 1, 0}, {5, 1, 0}, {9, 0, 0}, {9, 5, 0}, {9, 10, 0}}},
    };
    for (const Row &r : rows) {
        Use(r.method, r.method == GDX_TOLERANCE ? 1e-3 : 0.0);
        ASSERT_EQ(gdx_SetApproxNumPnts(5), 0);
        ASSERT_EQ(Run(Offset({0, 0, 1}, 1, r.t0, r.t1, ell)), 0);
        const std::vector<Vec3> pts = Points();
        ASSERT_EQ(pts.size(), r.expected.size()) << r.t0;
        for (std::size_t i = 0; i < pts.size(); ++i)
            EXPECT_VEC_NEAR(pts[i], r.expected[i], 1e-12) << i;
    }
    // A straight run of vertices keeps one point per vertex.
    Use(GDX_TOLERANCE, 1e-3);
    ASSERT_EQ(Run(Offset({0, 0, 1}, -1, 0, 2, Polyline({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}))), 0);
    EXPECT_EQ(Ws()->num_points, 3);
    EXPECT_VEC_NEAR(Points()[1], (Vec3{1, -1, 0}), 1e-12);
}

TEST_F(OffsetCurves, OnlyAClosedPlanarPolylineBecomesAPolygonInMeshMode)
{
    const db_ptr square = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    const db_ptr open = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    for (const db_ptr p : {square, open})
        Modify<gdx_polyline>(p, [&](gdx_polyline *rec) {
            rec->planar = 1;
            rec->closed = p == square ? 1 : 0;
        });
    for (const db_ptr p : {square, open}) {
        Use(GDX_TOLERANCE, 1e-3);
        Ws()->settings->mesh_flag = 1;
        Ws()->num_pairs = 0;
        ASSERT_EQ(Run(Offset({0, 0, 1}, 0.1, 0, p == square ? 4 : 2, p)), 0);
        EXPECT_EQ(Ws()->num_pairs, p == square ? 1 : 0);
    }
}

TEST_F(OffsetCurves, OffsetOfAnOffsetIsOneOffsetAtTheSummedDistance)
{
    const db_ptr cubic = Nurb(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0, 1}, {1, 3, 0, 1}, {3, 3, 0, 1}, {4, 0, 0, 1}},
                              false);
    const db_ptr arc = Arc(0, 0, 0, 4, 0.3, 2.0);
    struct Row {
        db_ptr base;
        double t0, t1;
        Vec3 inner_normal;
        double inner, outer, total;
    };
    const Row rows[] = {
        {cubic, 0.0, 1.0, {0, 0, 1}, 0.2, 0.1, 0.3},
        {cubic, 0.25, 0.75, {0, 0, 3}, 0.2, 0.1, 0.3},
        // An inner offset to the other normal's side counts against the outer one.
        {cubic, 0.0, 1.0, {0, 0, -1}, 0.2, 0.1, -0.1},
        {arc, 0.3, 2.0, {0, 0, 1}, 1.0, 2.0, 3.0},
    };
    for (const Row &r : rows) {
        Use(GDX_TOLERANCE, 1e-4);
        const db_ptr inner = Offset(r.inner_normal, r.inner, r.t0, r.t1, r.base);
        ASSERT_EQ(Run(Offset({0, 0, 1}, r.outer, r.t0, r.t1, inner)), 0);
        const std::vector<Vec3> twice = Points();
        ASSERT_EQ(Run(Offset({0, 0, 1}, r.total, r.t0, r.t1, r.base)), 0);
        const std::vector<Vec3> once = Points();
        ASSERT_EQ(twice.size(), once.size());
        for (std::size_t i = 0; i < once.size(); ++i)
            EXPECT_VEC_NEAR(twice[i], once[i], 1e-12);
        const Exact exact = [&](double t, bool left) { return ExactOffset(r.base, {0, 0, 1}, r.total, t, left); };
        ExpectFollows(exact, r.t0, r.t1, 1e-4, "offset of offset");
    }
}

TEST_F(OffsetCurves, CuspsEndInBoundedWork)
{
    // The cubic (0,0), (1,1), (0,1), (1,0) has a cusp at t = 1/2: its offset jumps across
    // the cusp by twice the distance, so halving cannot bring the chord there within the
    // tolerance; it stops at CONVERGE_TOL. Moved apart a little, the control points give a
    // tangent that only nearly vanishes, and a small loop in the offset that converges.
    const std::vector<double> U = {0, 0, 0, 0, 1, 1, 1, 1};
    const db_ptr cusp = Nurb(3, U, {{0, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}}, false);
    const db_ptr near = Nurb(3, U, {{0, 0, 0, 1}, {1, 1, 0, 1}, {0, 1.1, 0, 1}, {1, 0, 0, 1}}, false);
    for (const int method : {GDX_TOLERANCE, GDX_NUM_OF_POINTS_PER_SEG}) {
        Use(method, 1e-3);
        const int status = Run(Offset({0, 0, 1}, 0.05, 0, 1, cusp));
        EXPECT_EQ(status, method == GDX_TOLERANCE ? GDX_NOCONVERGE : 0);
        for (const Vec3 &q : Points())
            EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
    }
    Use(GDX_TOLERANCE, 1e-3);
    ASSERT_EQ(Run(Offset({0, 0, 1}, 0.05, 0, 1, near)), 0);
    // The offset swings round its loop within a short stretch of parameter: sampled
    // finely.
    const Exact exact = [&](double t, bool) { return ExactOffset(near, {0, 0, 1}, 0.05, t); };
    ExpectFollows(exact, 0, 1, 1e-3, "near cusp", 20000);
    EXPECT_EQ(LockCount(cusp), 0u);
}

TEST_F(OffsetCurves, CompositeMembersKeepTheCompositesSideAndJoints)
{
    // The second member runs against the composite: its offset still lies to the
    // composite's left.
    const db_ptr a = Line({0, 0, 0}, {1, 0, 0});
    const db_ptr b = Line({2, 0, 0}, {1, 0, 0});
    const db_ptr comp = Composite({a, b}, {1, 0});
    Use(GDX_TOLERANCE, 1e-3);
    ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
    ASSERT_EQ(Run(Offset({0, 0, 1}, 0.5, 0, 2, comp)), 0);
    const std::vector<Vec3> pts = Points();
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(Ws()->num_chains, 1);
    for (std::size_t i = 0; i < pts.size(); ++i)
        EXPECT_VEC_NEAR(pts[i], (Vec3{static_cast<double>(i), 0.5, 0}), 1e-12);
    EXPECT_TRUE(approx_curve_test::RisingUnit(Parms()));
    EXPECT_NEAR(Parms()[1], 0.5, 1e-12);

    // A gap: a new chain only where the composite is not continuous.
    const db_ptr c = Line({1.5, 0, 0}, {2.5, 0, 0});
    const db_ptr gapped = Composite({a, c});
    for (const int continuity : {-1, 0, 2}) {
        Modify<gdx_comp_curve>(gapped, [&](gdx_comp_curve *rec) { rec->continuity = static_cast<char>(continuity); });
        ASSERT_EQ(Run(Offset({0, 0, 1}, 0.5, 0, 2, gapped)), 0);
        EXPECT_EQ(Ws()->num_chains, continuity == 2 ? 1 : 2) << continuity;
        EXPECT_EQ(Ws()->num_points, continuity == 2 ? 3 : 4) << continuity;
    }
    // A piece of the composite: from the middle of the first member into the second.
    ASSERT_EQ(Run(Offset({0, 0, 1}, 0.5, 0.5, 1.5, comp)), 0);
    ASSERT_EQ(Ws()->num_points, 3);
    EXPECT_VEC_NEAR(Points().front(), (Vec3{0.5, 0.5, 0}), 1e-12);
    EXPECT_VEC_NEAR(Points().back(), (Vec3{1.5, 0.5, 0}), 1e-12);
    EXPECT_EQ(LockCount(b), 0u);
}

TEST_F(OffsetCurves, Errors)
{
    const db_ptr line = Line({0, 0, 0}, {1, 0, 0});
    Use(GDX_TOLERANCE, 1e-3);
    struct Row {
        const char *what;
        db_ptr curve;
        int status;
    };
    const Row rows[] = {
        {"one vertex", Offset({0, 0, 1}, 1, 0, 0, Polyline({{1, 2, 3}})), GDX_OFFSETISPNT},
        {"zero normal", Offset({0, 0, 0}, 1, 0, 1, line), GDX_BADDATA},
        {"range off the base", Offset({0, 0, 1}, 1, 2, 3, line), GDX_PARMOUTOFRANGE},
        {"range off a polyline", Offset({0, 0, 1}, 1, 5, 6, Polyline({{0, 0, 0}, {1, 0, 0}})), GDX_PARMOUTOFRANGE},
        {"distance not a number", Offset({0, 0, 1}, std::nan(""), 0, 1, line), GDX_BADDATA},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(Run(r.curve), r.status) << r.what;
        EXPECT_EQ(gdx_curve_test::LastSeverity(), MPM_ERROR) << r.what;
        EXPECT_EQ(LockCount(r.curve), 0u) << r.what;
    }
    auto *plane = NewRecord<gdx_plane>(GDX_PLANE);
    const double n[3] = {0, 0, 1};
    EXPECT_EQ(gdx__ApproxOffsetCurve(0, plane, n, 1, 0, 1), GDX_ENTITYNOTCURVE);
    mda_FreeMem(0, plane);
    EXPECT_EQ(LastCode(), GDX_ENTITYNOTCURVE);
    gdx_FreeApproxWorkspace();
    EXPECT_EQ(gdx__ApproxCurveEntity(0, Offset({0, 0, 1}, 1, 0, 1, line)), GDX_NOAPPROXDATA);
}

} // namespace
