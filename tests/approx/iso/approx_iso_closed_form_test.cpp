// Tests of the iso curves of the closed-form surfaces and of the dispatcher: every point
// on the exact curve at its stored parameters, chords within the tolerance on dense
// samples of the exact curve, the point counts of the count methods, unbounded surfaces,
// the chain left open, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "gdx_iso_support.h"

namespace {

using gdx_curve_test::Vec3;
using gdx_iso_test::Chain;
using gdx_iso_test::ChordError;
using gdx_curve_test::Dist;
using gdx_iso_test::MinCircleCount;

constexpr double kPi = 3.141592653589793;

enum Kind { kTorus, kSphere, kCone, kCylinder, kPlane };

// The surfaces of the tests in normalised parameters, from their definitions: torus R 5,
// r 1; sphere radius 2; cone radius 1, half-angle 0.3, top 2; cylinder radius 1.5, top 3;
// plane 4 by 2.
Vec3 Exact(Kind kind, double u, double v)
{
    const double U = 2 * kPi * u;
    switch (kind) {
    case kTorus: {
        const double V = 2 * kPi * v, ring = 5 + std::cos(U);
        return {ring * std::cos(V), -ring * std::sin(V), std::sin(U)};
    }
    case kSphere: {
        const double V = -kPi / 2 + kPi * v;
        return {2 * std::cos(V) * std::cos(U), 2 * std::cos(V) * std::sin(U), 2 * std::sin(V)};
    }
    case kCone: {
        const double V = 2 * v, rho = 1 + V * std::tan(0.3);
        return {rho * std::cos(U), rho * std::sin(U), V};
    }
    case kCylinder:
        return {1.5 * std::cos(U), 1.5 * std::sin(U), 3 * v};
    case kPlane:
        return {4 * u, 2 * v, 0};
    }
    return {};
}

class IsoClosedForm : public gdx_iso_test::IsoModel {
protected:
    db_ptr Make(Kind kind)
    {
        switch (kind) {
        case kTorus:
            return Torus(5, 1);
        case kSphere:
            return Sphere(2);
        case kCone:
            return Cone(1, 0.3, 2);
        case kCylinder:
            return Cylinder(1.5, 3);
        case kPlane:
            return Plane(4, 2);
        }
        return MDA_NULL_PTR;
    }
    // Every point at the exact surface point of its stored parameters, the fixed
    // parameter at value, the running one rising from start to end exactly.
    static void ExpectOnCurve(Kind kind, const Chain &c, int direction, double value, double start, double end)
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
            const Vec3 e = Exact(kind, c.uv[k][0], c.uv[k][1]);
            EXPECT_LT(Dist(c.p[k], e), 1e-12) << k;
        }
    }
};

// Under TOLERANCE every chord stays within the tolerance of the exact curve, and the
// count is close to the fewest points a circle of the curve's radius needs. The torus
// curves around the axis run on circles of radius R + r cos u (6 outside, 4 inside) and
// the tube curves on the minor radius.
TEST_F(IsoClosedForm, ChordsOfCircularCurvesStayWithinTheTolerance)
{
    struct Case {
        const char *name;
        Kind kind;
        int direction;
        double value, start, end;
        double radius, span; // of the circle the curve runs on
    };
    const Case cases[] = {
        {"torus around the axis, outer equator", kTorus, 0, 0.0, 0.0, 1.0, 6.0, 2 * kPi},
        {"torus around the axis, inner equator", kTorus, 0, 0.5, 0.0, 1.0, 4.0, 2 * kPi},
        {"torus around the axis, part", kTorus, 0, 0.2, 0.1, 0.45, 5 + std::cos(0.4 * kPi), 0.35 * 2 * kPi},
        {"torus around the tube", kTorus, 1, 0.3, 0.0, 1.0, 1.0, 2 * kPi},
        {"sphere meridian", kSphere, 0, 0.1, 0.0, 1.0, 2.0, kPi},
        {"sphere equator", kSphere, 1, 0.5, 0.0, 1.0, 2.0, 2 * kPi},
        {"cone top circle", kCone, 1, 1.0, 0.0, 1.0, 1 + 2 * std::tan(0.3), 2 * kPi},
        {"cone bottom circle, part", kCone, 1, 0.0, 0.25, 0.75, 1.0, kPi},
        {"cylinder circle", kCylinder, 1, 0.4, 0.0, 1.0, 1.5, 2 * kPi},
    };
    const double tol = 0.01;
    Tolerance(tol);
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        const db_ptr s = Make(t.kind);
        const Chain c = Draw(s, GDX_NORMALISED, t.direction, t.value, t.start, t.end);
        ASSERT_EQ(c.status, 0);
        ExpectOnCurve(t.kind, c, t.direction, t.value, t.start, t.end);
        const int running = t.direction == 0 ? 1 : 0;
        const Kind kind = t.kind;
        const int dir = t.direction;
        const double value = t.value;
        EXPECT_LE(ChordError(c, running,
                             [&](double s_) { return dir == 0 ? Exact(kind, value, s_) : Exact(kind, s_, value); }),
                  tol * (1 + 1e-9));
        EXPECT_LE(static_cast<int>(c.size()), MinCircleCount(t.span, t.radius, tol) + 1);
    }
}

// Own parameters: the same curve as its normalised request, parameters stored
// normalised over the type's ranges.
TEST_F(IsoClosedForm, OwnParametersAreStoredNormalised)
{
    Tolerance(0.001);
    const db_ptr torus = Make(kTorus);
    const Chain own = Draw(torus, 0, 1, 1.0, 0.5, 2.0);
    ASSERT_EQ(own.status, 0);
    ExpectOnCurve(kTorus, own, 1, 1.0 / (2 * kPi), 0.5 / (2 * kPi), 2.0 / (2 * kPi));

    const db_ptr sphere = Make(kSphere);
    const Chain meridian = Draw(sphere, 0, 0, 2.0, -kPi / 2, kPi / 4);
    ASSERT_EQ(meridian.status, 0);
    ExpectOnCurve(kSphere, meridian, 0, 2.0 / (2 * kPi), 0.0, 0.75);

    const db_ptr plane = Make(kPlane);
    const Chain line = Draw(plane, 0, 0, 1.0, 0.5, 2.0);
    ASSERT_EQ(line.status, 0);
    ExpectOnCurve(kPlane, line, 0, 0.25, 0.25, 1.0);
}

// The counts of the count methods and of the straight curves, for both directions.
TEST_F(IsoClosedForm, PointCountsFollowTheMethod)
{
    struct Case {
        Kind kind;
        int direction;
        int method;
        int expected; // with a count of 7 for either count setting
    };
    const Case cases[] = {
        {kTorus, 0, GDX_NUM_OF_POINTS, 7},
        {kTorus, 1, GDX_NUM_OF_POINTS_OR_LINEAR, 7},
        {kTorus, 0, GDX_NUM_OF_POINTS_PER_SEG, 7},
        {kSphere, 0, GDX_NUM_OF_POINTS_OR_LINEAR, 7},
        {kSphere, 1, GDX_NUM_OF_POINTS_PER_SEG, 7},
        {kCone, 0, GDX_NUM_OF_POINTS, 7},
        {kCone, 0, GDX_NUM_OF_POINTS_OR_LINEAR, 2},
        {kCone, 0, GDX_NUM_OF_POINTS_PER_SEG, 2},
        {kCone, 0, GDX_TOLERANCE, 2},
        {kCone, 1, GDX_NUM_OF_POINTS_PER_SEG, 7},
        {kCylinder, 0, GDX_NUM_OF_POINTS, 7},
        {kCylinder, 0, GDX_TOLERANCE, 2},
        {kCylinder, 1, GDX_NUM_OF_POINTS_OR_LINEAR, 7},
        {kPlane, 0, GDX_NUM_OF_POINTS, 7},
        {kPlane, 1, GDX_NUM_OF_POINTS, 7},
        {kPlane, 0, GDX_TOLERANCE, 2},
        {kPlane, 1, GDX_NUM_OF_POINTS_PER_SEG, 2},
        {kPlane, 1, GDX_NUM_OF_POINTS_OR_LINEAR, 2},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(std::to_string(t.kind) + " dir " + std::to_string(t.direction) + " method " +
                     std::to_string(t.method));
        if (t.method == GDX_TOLERANCE)
            Tolerance(0.001);
        else
            Count(t.method, 7);
        const Chain c = Draw(Make(t.kind), GDX_NORMALISED, t.direction, 0.3, 0.2, 0.9);
        ASSERT_EQ(c.status, 0);
        EXPECT_EQ(static_cast<int>(c.size()), t.expected);
        ExpectOnCurve(t.kind, c, t.direction, 0.3, 0.2, 0.9);
    }
}

// A normalised request on an unbounded surface is refused before a point is written;
// in own parameters the points are drawn and the unbounded parameter is stored as 0.
TEST_F(IsoClosedForm, UnboundedSurfaces)
{
    Tolerance(0.001);
    struct Case {
        db_ptr surface;
        mpm_MsgCode code;
    };
    const Case refused[] = {
        {Cylinder(1.5, -1), GDX_UNBOUNDEDCYLINDER},
        {Cone(1, 0.3, -1), GDX_UNBOUNDEDCONE},
        {Plane(4, -1), GDX_UNBOUNDEDPLANE},
        {Plane(-1, 2), GDX_UNBOUNDEDPLANE},
    };
    for (const Case &t : refused)
        for (int direction = 0; direction < 2; ++direction) {
            const Chain c = Draw(t.surface, GDX_NORMALISED, direction, 0.5, 0.0, 1.0);
            EXPECT_EQ(c.status, t.code);
            EXPECT_EQ(c.size(), 0u);
        }

    const Chain circle = Draw(Cylinder(1.5, -1), 0, 1, 2.5, 0.0, kPi);
    ASSERT_EQ(circle.status, 0);
    ASSERT_GE(circle.size(), 3u);
    for (std::size_t k = 0; k < circle.size(); ++k) {
        EXPECT_EQ(circle.uv[k][1], 0.0);
        EXPECT_NEAR(circle.p[k].z, 2.5, 1e-12);
        EXPECT_NEAR(std::hypot(circle.p[k].x, circle.p[k].y), 1.5, 1e-12);
    }
    const Chain ruling = Draw(Cone(1, 0.3, -1), 0, 0, 0.0, -1.0, 4.0);
    ASSERT_EQ(ruling.status, 0);
    ASSERT_EQ(ruling.size(), 2u);
    EXPECT_NEAR(ruling.p[0].z, -1.0, 1e-12);
    EXPECT_NEAR(ruling.p[1].x, 1 + 4 * std::tan(0.3), 1e-12);
    EXPECT_EQ(ruling.uv[1][1], 0.0);
}

// A tolerance that gives no usable chord angle, or a count beyond what one curve may
// have, ends the call with nothing written.
TEST_F(IsoClosedForm, CountsThatCannotBeDrawn)
{
    Tolerance(1e-15);
    auto *rec = AnalyticRecord<gdx_cylinder>(GDX_CYLINDER);
    rec->radius = 1e6;
    rec->top_parm = 1;
    const Chain c = Draw(Store(rec), GDX_NORMALISED, 1, 0.5, 0.0, 1.0);
    EXPECT_EQ(c.status, GDX_NOCONVERGE);
    EXPECT_EQ(c.size(), 0u);

    Count(GDX_NUM_OF_POINTS, GDX_APPROX_MAX_CURVE_POINTS + 1);
    const Chain many = Draw(Make(kTorus), GDX_NORMALISED, 0, 0.5, 0.0, 1.0);
    EXPECT_EQ(many.status, GDX_TOOMANYPNTS);
    EXPECT_EQ(many.size(), 0u);
}

// The dispatcher starts a chain of its own (the point filter does not look into the
// chain before), never closes one, releases the surface on every path, reads every
// nonzero direction as 1, and refuses what it cannot draw.
TEST_F(IsoClosedForm, DispatcherStartsButNeverClosesTheChain)
{
    Tolerance(0.001);
    const db_ptr torus = Make(kTorus);
    Ws()->chain_start = 0;
    const Chain a = Draw(torus, GDX_NORMALISED, 1, 0.3, 0.0, 0.5);
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(Ws()->chain_start, 0);
    const int before = Ws()->num_points;
    const Chain b = Draw(torus, GDX_NORMALISED, 2, 0.3, 0.5, 1.0);
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ(Ws()->chain_start, before);
    EXPECT_EQ(Ws()->num_chains, 0);
    ExpectOnCurve(kTorus, b, 1, 0.3, 0.5, 1.0);
    EXPECT_EQ(gdx_curve_test::LockCount(torus), 0u);

    const db_ptr line = Line({0, 0, 0}, {1, 0, 0});
    const Chain not_surface = Draw(line, GDX_NORMALISED, 0, 0.5, 0.0, 1.0);
    EXPECT_EQ(not_surface.status, GDX_ENTITYNOTSURFACE);
    EXPECT_EQ(not_surface.size(), 0u);
    EXPECT_EQ(gdx_curve_test::LockCount(line), 0u);

    // An offset torus has no offset iso curves; both records are unlocked again.
    const db_ptr offset = OffsetSurf(torus, 0.5);
    const Chain not_offset = Draw(offset, GDX_NORMALISED, 0, 0.5, 0.0, 1.0);
    EXPECT_EQ(not_offset.status, GDX_ENTITYNOTSURFACE);
    EXPECT_EQ(not_offset.size(), 0u);
    EXPECT_EQ(gdx_curve_test::LockCount(offset), 0u);
    EXPECT_EQ(gdx_curve_test::LockCount(torus), 0u);
}

// NURB and spline surfaces are drawn by their own iso lines: points on the surface at
// their stored parameters, chords within the tolerance.
TEST_F(IsoClosedForm, NurbAndSplineSurfacesGoToTheirIsoLines)
{
    const double tol = 0.001;
    Tolerance(tol);
    gdx_surf_test::NurbDesc d;
    d.p = 1;
    d.q = 2;
    d.U = {0, 0, 1, 1};
    d.V = {0, 0, 0, 1, 1, 1};
    d.nu = 2;
    d.nv = 3;
    d.pts = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 1, 1}, {1, 1, 2, 1}, {0, 2, 0, 1}, {1, 2, 0, 1}};
    const db_ptr nurb = NurbSurf(d);
    const db_ptr spline = SplineSurf(1, 2, {0, 1}, {0, 1}, [](int, int, int i, int j) {
        if (i == 1 && j == 0)
            return Vec3{1, 0, 0};
        if (i == 0 && j == 1)
            return Vec3{0, 1, 0};
        if (i == 1 && j == 2)
            return Vec3{0, 0, 2};
        return Vec3{0, 0, 0};
    });
    struct Case {
        db_ptr surface;
        std::function<Vec3(double, double)> exact;
    };
    const Case cases[] = {
        {nurb, [&](double u, double v) { return gdx_surf_test::RefPoint(d, u, v); }},
        {spline, [](double u, double v) { return Vec3{u, v, 2 * u * v * v}; }},
    };
    for (const Case &t : cases)
        for (int direction = 0; direction < 2; ++direction) {
            SCOPED_TRACE(direction);
            const Chain c = Draw(t.surface, GDX_NORMALISED, direction, 0.3, 0.0, 1.0);
            ASSERT_EQ(c.status, 0);
            ASSERT_GE(c.size(), 2u);
            const int fixed = direction == 0 ? 0 : 1;
            for (std::size_t k = 0; k < c.size(); ++k) {
                EXPECT_NEAR(c.uv[k][fixed], 0.3, 1e-12);
                EXPECT_LT(Dist(c.p[k], t.exact(c.uv[k][0], c.uv[k][1])), 1e-12) << k;
            }
            EXPECT_LE(ChordError(c, 1 - fixed,
                                 [&](double s_) { return direction == 0 ? t.exact(0.3, s_) : t.exact(s_, 0.3); }),
                      tol * (1 + 1e-9));
        }
}

} // namespace
