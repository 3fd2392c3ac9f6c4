// Tests of the iso curves of rectangular trimmed surfaces: the request mapped into the
// trim rectangle, every point where the trimmed surface's own evaluation puts its
// stored parameters, points from start to end also for rectangles that run backwards or
// across the seam of a closed base, the extruded base in both parameter forms, bases
// drawn on the trimmed piece, and the trimmed base that is not drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "gdx_iso_support.h"

namespace {

using gdx_curve_test::Vec3;
using gdx_iso_test::Chain;
using gdx_iso_test::ChordError;
using gdx_curve_test::Dist;

constexpr double kPi = 3.141592653589793;

class IsoTrimmed : public gdx_iso_test::IsoModel {
protected:
    // Every point at the trimmed surface's point of its stored parameters, the fixed
    // parameter at value, the running one going from start to end monotonically.
    void ExpectOnSurface(db_ptr rts, const Chain &c, int direction, double value, double start, double end)
    {
        ASSERT_GE(c.size(), 2u);
        const int fixed = direction == 0 ? 0 : 1, running = 1 - fixed;
        EXPECT_NEAR(c.uv.front()[running], start, 1e-15);
        EXPECT_NEAR(c.uv.back()[running], end, 1e-15);
        const double sign = end >= start ? 1.0 : -1.0;
        for (std::size_t k = 0; k < c.size(); ++k) {
            EXPECT_NEAR(c.uv[k][fixed], value, 1e-15) << k;
            if (k > 0) {
                EXPECT_GT(sign * (c.uv[k][running] - c.uv[k - 1][running]), 0.0) << k;
            }
            EXPECT_LT(Dist(c.p[k], SurfAt(rts, c.uv[k][0], c.uv[k][1])), 1e-9) << k;
        }
    }
};

// A piece of a torus: the normalised request lands in the rectangle, on the torus, within
// the tolerance; in base parameters (flags 0) the same curve.
TEST_F(IsoTrimmed, TorusPieceIsDrawnInsideTheRectangle)
{
    const double tol = 0.001;
    Tolerance(tol);
    const db_ptr rts = RectTrim(Torus(5, 1), 1, 1, 1.0, 2.5, 0.5, 3.0);
    const Chain c = Draw(rts, GDX_NORMALISED, 0, 0.25, 0.0, 1.0);
    ASSERT_EQ(c.status, 0);
    ExpectOnSurface(rts, c, 0, 0.25, 0.0, 1.0);
    const double u = 1.0 + 0.25 * 1.5;
    auto exact = [&](double s) {
        const double v = 0.5 + 2.5 * s, ring = 5 + std::cos(u);
        return Vec3{ring * std::cos(v), -ring * std::sin(v), std::sin(u)};
    };
    EXPECT_LE(ChordError(c, 1, exact), tol * (1 + 1e-9));

    const Chain own = Draw(rts, 0, 0, u, 0.5, 3.0);
    ASSERT_EQ(own.status, 0);
    ASSERT_EQ(own.size(), c.size());
    for (std::size_t k = 0; k < c.size(); ++k)
        EXPECT_LT(Dist(own.p[k], c.p[k]), 1e-12);
}

// The base workers step upwards; the points still run from the caller's start to its
// end, with their parameters.
TEST_F(IsoTrimmed, PointsRunFromStartToEnd)
{
    Tolerance(0.001);
    const db_ptr rts = RectTrim(Torus(5, 1), 1, 1, 1.0, 2.5, 0.5, 3.0);
    const Chain normalised = Draw(rts, GDX_NORMALISED, 1, 0.4, 0.8, 0.2);
    ASSERT_EQ(normalised.status, 0);
    ExpectOnSurface(rts, normalised, 1, 0.4, 0.8, 0.2);
    const Chain own = Draw(rts, 0, 1, 1.5, 2.0, 1.2);
    ASSERT_EQ(own.status, 0);
    ExpectOnSurface(rts, own, 1, (1.5 - 0.5) / 2.5, (2.0 - 1.0) / 1.5, (1.2 - 1.0) / 1.5);
}

// A rectangle that runs backwards in u (3 down to 1) on a plane: trim parameter 0 is
// base u 3, and the stored parameters rise from 0 to 1.
TEST_F(IsoTrimmed, RectangleRunningBackwards)
{
    Count(GDX_NUM_OF_POINTS, 5);
    const db_ptr rts = RectTrim(Plane(4, 2), 0, 1, 3.0, 1.0, 0.5, 1.5);
    const Chain c = Draw(rts, GDX_NORMALISED, 1, 0.5, 0.0, 1.0);
    ASSERT_EQ(c.status, 0);
    ASSERT_EQ(c.size(), 5u);
    ExpectOnSurface(rts, c, 1, 0.5, 0.0, 1.0);
    for (std::size_t k = 0; k < c.size(); ++k) {
        EXPECT_NEAR(c.uv[k][0], 0.25 * k, 1e-15);
        EXPECT_LT(Dist(c.p[k], {3.0 - 0.5 * k, 1.0, 0.0}), 1e-12);
    }
}

// A rectangle from angle 5 forward to angle 1 on a cylinder crosses the seam: the
// curve runs from 5 through 2 pi to 1 within the tolerance.
TEST_F(IsoTrimmed, RectangleAcrossTheSeam)
{
    const double tol = 0.001;
    Tolerance(tol);
    const db_ptr rts = RectTrim(Cylinder(1.5, 3), 1, 1, 5.0, 1.0, 0.0, 3.0);
    const Chain c = Draw(rts, GDX_NORMALISED, 1, 0.5, 0.0, 1.0);
    ASSERT_EQ(c.status, 0);
    ExpectOnSurface(rts, c, 1, 0.5, 0.0, 1.0);
    const double span = 1.0 + 2 * kPi - 5.0;
    auto exact = [&](double s) {
        const double a = 5.0 + span * s;
        return Vec3{1.5 * std::cos(a), 1.5 * std::sin(a), 1.5};
    };
    EXPECT_LE(ChordError(c, 0, exact), tol * (1 + 1e-9));
    EXPECT_LT(Dist(c.p.front(), exact(0)), 1e-12);
    EXPECT_LT(Dist(c.p.back(), exact(1)), 1e-12);
}

// Extruded bases, bounded (u normalised, v up to v_parm) and unbounded (u the
// generatrix's own parameter): points where the trimmed surface puts them.
TEST_F(IsoTrimmed, ExtrudedBases)
{
    const double tol = 0.001;
    Tolerance(tol);
    const db_ptr arc = Arc(0, 0, 0, 2, 0, kPi);
    const db_ptr bounded = RectTrim(Ext({0, 0, 1}, arc, 3), 1, 1, 0.2, 0.8, 0.5, 2.5);
    const db_ptr unbounded = RectTrim(Ext({0, 0, 1}, arc, -1), 1, 1, 0.5, 2.5, 0.0, 4.0);
    for (db_ptr rts : {bounded, unbounded}) {
        const Chain moved = Draw(rts, GDX_NORMALISED, 1, 0.25, 0.0, 1.0);
        ASSERT_EQ(moved.status, 0);
        ExpectOnSurface(rts, moved, 1, 0.25, 0.0, 1.0);
        const double z = moved.p.front().z;
        EXPECT_LE(ChordError(moved, 0, [&](double s) { return SurfAt(rts, s, 0.25); }), tol * (1 + 1e-9));
        for (const Vec3 &p : moved.p) {
            EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-12);
            EXPECT_NEAR(p.z, z, 1e-12);
        }
        const Chain line = Draw(rts, GDX_NORMALISED, 0, 0.6, 0.0, 1.0);
        ASSERT_EQ(line.status, 0);
        EXPECT_EQ(line.size(), 2u);
        ExpectOnSurface(rts, line, 0, 0.6, 0.0, 1.0);
    }
    EXPECT_NEAR(Draw(bounded, GDX_NORMALISED, 1, 0.25, 0.0, 1.0).p[0].z, 1.0, 1e-12);
    EXPECT_NEAR(Draw(unbounded, GDX_NORMALISED, 1, 0.25, 0.0, 1.0).p[0].z, 1.0, 1e-12);
}

// Bases other than the closed forms and extrusions are not drawn; the base is released.
// Bases without a trimmed worker are drawn on the trimmed piece made stand-alone: a
// curved NURB patch trimmed against its u. Requests in the base's parameters land on the
// same curves.
TEST_F(IsoTrimmed, OtherBasesAreDrawnOnTheirPiece)
{
    Tolerance(0.001);
    gdx_surf_test::NurbDesc d;
    d.p = d.q = 2;
    d.U = d.V = {0, 0, 0, 1, 1, 1};
    d.nu = d.nv = 3;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            d.pts.push_back({0.5 * i, 0.5 * j, 0.3 * ((i == 1) + (j == 1)) + 0.1 * i * j, 1});
    const db_ptr nurb = RectTrim(NurbSurf(d), 0, 1, 0.8, 0.2, 0.2, 0.8);
    for (int direction : {0, 1}) {
        const Chain c = Draw(nurb, GDX_NORMALISED, direction, 0.3, 0.9, 0.1);
        ASSERT_EQ(c.status, 0) << direction;
        ExpectOnSurface(nurb, c, direction, 0.3, 0.9, 0.1);
    }
    const Chain own = Draw(nurb, 0, 0, 0.5, 0.3, 0.7);
    ASSERT_EQ(own.status, 0);
    ExpectOnSurface(nurb, own, 0, 0.5, (0.3 - 0.2) / 0.6, (0.7 - 0.2) / 0.6);
    EXPECT_EQ(gdx_curve_test::LockCount(nurb), 0u);
}

// The piece of an offset cylinder runs along the base's v in its u: its iso curves are
// the trimmed surface's of the other direction.
TEST_F(IsoTrimmed, OffsetCylinderIsDrawnOnItsExchangedPiece)
{
    Tolerance(0.001);
    for (int u_sense : {0, 1}) {
        const db_ptr rts = RectTrim(OffsetSurf(Cylinder(1.5, 3), 0.5), u_sense, 1, u_sense ? 1.0 : 2.0,
                                    u_sense ? 2.0 : 1.0, 0.5, 2.5);
        for (int direction : {0, 1}) {
            const Chain c = Draw(rts, GDX_NORMALISED, direction, 0.3, 0.9, 0.1);
            if (c.status == GDX_ENTITYNOTSUPPORTED)
                GTEST_SKIP() << "no iso curves of offset surfaces in this build";
            ASSERT_EQ(c.status, 0) << direction;
            ExpectOnSurface(rts, c, direction, 0.3, 0.9, 0.1);
        }
    }
}

TEST_F(IsoTrimmed, TrimmedBaseIsRefused)
{
    Tolerance(0.001);
    const db_ptr inner = RectTrim(Plane(4, 2), 1, 1, 0.5, 3.0, 0.5, 1.5);
    const db_ptr rts = RectTrim(inner, 1, 1, 0.2, 2.0, 0.2, 0.8);
    const Chain c = Draw(rts, GDX_NORMALISED, 0, 0.5, 0.0, 1.0);
    EXPECT_EQ(c.status, GDX_ENTITYNOTSUPPORTED);
    EXPECT_EQ(c.size(), 0u);
    EXPECT_EQ(gdx_curve_test::LockCount(inner), 0u);
    EXPECT_EQ(gdx_curve_test::LockCount(rts), 0u);
}

} // namespace
