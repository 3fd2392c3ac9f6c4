// Tests of the closed tests and ranges of swept and offset surfaces through the surface
// entry points: rails and generatrices that close, revolutions that close or not, and
// the sampled test of offset surfaces.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "gdx_surf_support.h"

namespace {

using namespace gdx_surf_test;

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

class SurfClosed : public SurfModel {
protected:
    db_ptr Ruled(db_ptr a, db_ptr b)
    {
        auto *rec = NewRecord<gdx_ruled_surf>(GDX_RULED_SURF);
        rec->first_curve = a;
        rec->second_curve = b;
        return Store(rec);
    }
    db_ptr Revolved(db_ptr gen, double a0, double a1)
    {
        auto *rec = NewRecord<gdx_rev_surf>(GDX_REV_SURF);
        rec->revolve_vec[2] = 1.0;
        rec->gen_curve = gen;
        rec->start_angle = a0;
        rec->end_angle = a1;
        return Store(rec);
    }
    db_ptr Extruded(db_ptr gen, double length)
    {
        auto *rec = NewRecord<gdx_ext_surf>(GDX_EXT_SURF);
        rec->extrude_vec[2] = 1.0;
        rec->gen_curve = gen;
        rec->v_parm = length;
        return Store(rec);
    }
    void ExpectClosed(db_ptr s, int u, int v)
    {
        int uc = -1, vc = -1;
        ASSERT_EQ(gdx_IsSurfaceClosed(0, s, &uc, &vc), 0);
        EXPECT_EQ(uc, u);
        EXPECT_EQ(vc, v);
    }
};

TEST_F(SurfClosed, RuledSurfaceClosesInUWithBothRails)
{
    const db_ptr circle = Arc(0, 0, 0, 1.0, 0.0, kTwoPi);
    const db_ptr circle2 = Arc(0, 0, 1.0, 2.0, 0.0, kTwoPi);
    const db_ptr half = Arc(0, 0, 1.0, 2.0, 0.0, kPi);
    ExpectClosed(Ruled(circle, circle2), 1, 0);
    ExpectClosed(Ruled(circle, half), 0, 0);
    ExpectClosed(Ruled(half, circle), 0, 0);
}

TEST_F(SurfClosed, RevolvedSurfaceClosesInVOverAWholeTurn)
{
    // A generatrix off the axis: a full turn closes v, a half turn does not; a circle as
    // generatrix closes u.
    const db_ptr line = Line({1, 0, 0}, {2, 0, 1});
    ExpectClosed(Revolved(line, 0.0, kTwoPi), 0, 1);
    ExpectClosed(Revolved(line, 0.0, kPi), 0, 0);
    const db_ptr ring = Arc(3, 0, 0, 1.0, 0.0, kTwoPi);
    ExpectClosed(Revolved(ring, 0.0, kTwoPi), 1, 1);
    // A generatrix on the axis is a point in every turn: closed in v whatever the angle.
    const db_ptr axis = Line({0, 0, 0}, {0, 0, 1});
    ExpectClosed(Revolved(axis, 0.0, 1.0), 0, 1);
    double r[4];
    ASSERT_EQ(gdx_GetSurfaceRange(0, Revolved(line, 0.5, 2.0), r), 0);
    EXPECT_EQ(r[0], 0.0);
    EXPECT_EQ(r[1], 1.0);
    EXPECT_EQ(r[2], 0.5);
    EXPECT_EQ(r[3], 2.0);
}

TEST_F(SurfClosed, ExtrudedSurfaceFollowsItsGeneratrix)
{
    ExpectClosed(Extruded(Arc(0, 0, 0, 1.0, 0.0, kTwoPi), 2.0), 1, 0);
    ExpectClosed(Extruded(Arc(0, 0, 0, 1.0, 0.0, kPi), 2.0), 0, 0);
    double r[4];
    ASSERT_EQ(gdx_GetSurfaceRange(0, Extruded(Arc(0, 0, 0, 1.0, 0.5, kPi), 2.0), r), 0);
    EXPECT_EQ(r[0], 0.0);
    EXPECT_EQ(r[1], 1.0);
    EXPECT_EQ(r[2], 0.0);
    EXPECT_EQ(r[3], 2.0);
    // Of unlimited length: u is the generatrix's own parameter, v unbounded.
    ASSERT_EQ(gdx_GetSurfaceRange(0, Extruded(Arc(0, 0, 0, 1.0, 0.5, kPi), -1.0), r), 0);
    EXPECT_EQ(r[0], 0.5);
    EXPECT_EQ(r[1], kPi);
    EXPECT_EQ(r[2], -DBL_MAX);
    EXPECT_EQ(r[3], DBL_MAX);
}

TEST_F(SurfClosed, OffsetSurfacesAreSampled)
{
    // The offset of a torus closes both ways, that of a bounded cylinder around only; an
    // offset surface has its base's range.
    ExpectClosed(OffsetSurf(Torus(3.0, 1.0), 0.5), 1, 1);
    const db_ptr cyl = OffsetSurf(Cylinder(1.0, 4.0), 0.25);
    ExpectClosed(cyl, 1, 0);
    double r[4];
    ASSERT_EQ(gdx_GetSurfaceRange(0, cyl, r), 0);
    EXPECT_EQ(r[0], 0.0);
    EXPECT_EQ(r[1], kTwoPi);
    EXPECT_EQ(r[2], 0.0);
    EXPECT_EQ(r[3], 4.0);
    // An offset of an offset of an unbounded cylinder is refused like the first level.
    int uc = -1, vc = -1;
    EXPECT_EQ(gdx_IsSurfaceClosed(0, OffsetSurf(OffsetSurf(Cylinder(1.0, -1.0), 0.1), 0.1), &uc, &vc),
              GDX_UNBOUNDEDCYLINDER);
    EXPECT_EQ(uc, -1);
}

TEST_F(SurfClosed, TrimmedSurfaceOverAClosedAnalyticBase)
{
    // A torus trimmed over the whole of u and half of v keeps u closed only.
    const db_ptr torus = Torus(3.0, 1.0);
    int uc = -1, vc = -1;
    ASSERT_EQ(gdx_IsSurfaceClosed(0, RectTrim(torus, 1, 1, 0.0, kTwoPi, 0.0, kPi), &uc, &vc), 0);
    EXPECT_EQ(uc, 1);
    EXPECT_EQ(vc, 0);
    double r[4];
    ASSERT_EQ(gdx_GetSurfaceRange(0, RectTrim(torus, 1, 0, 0.5, 2.0, 3.0, 1.0), r), 0);
    EXPECT_NEAR(r[1], 1.5, 1e-15);
    EXPECT_NEAR(r[3], 2.0, 1e-15);
}

} // namespace
