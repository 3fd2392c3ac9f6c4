// The seam correction of parameter curves: a straight curve on a seam side of a closed
// surface moves by exactly the period when its direction does not fit the loop.
#include <gtest/gtest.h>

#include <cmath>

#include "topology_private.h"
#include "topology_support.h"

namespace {

using gdx_curve_test::Vec3;
using gdx_surf_test::NurbDesc;

constexpr double kTwoPi = 6.283185307179586;

// A bilinear patch over [0, 2] x [1, 3] with the given closed flags (its net need not
// close for the flags to count).
NurbDesc Patch()
{
    NurbDesc d;
    d.U = {0, 0, 2, 2};
    d.V = {1, 1, 3, 3};
    d.nu = d.nv = 2;
    d.pts = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 1, 1}};
    return d;
}

class SeamShift : public topology_test::TopologyModel {
protected:
    Vec3 End(db_ptr curve, double s) { return Eval(GDX_NORMALISED, curve, s, 0)[0]; }
};

TEST_F(SeamShift, TheTableOfSidesDirectionsAndLoopSenses)
{
    const db_ptr cylinder = Cylinder(1.0, 2.0);     // closed in u over [0, 2 pi]
    const db_ptr v_closed = NurbSurf(Patch(), nullptr, nullptr, 0, 1);
    const db_ptr u_closed = NurbSurf(Patch(), nullptr, nullptr, 1, 0);
    const db_ptr open = NurbSurf(Patch());
    struct Case {
        const char *what;
        db_ptr surface;
        double a[2], b[2];
        int loop_sense;
        double du, dv; // expected translation
    } cases[] = {
        {"u min, increasing v, sense 1", cylinder, {0, 0.2}, {0, 1.8}, 1, kTwoPi, 0},
        {"u min, increasing v, sense 0", cylinder, {0, 0.2}, {0, 1.8}, 0, 0, 0},
        {"u min, decreasing v, sense 0", cylinder, {0, 1.8}, {0, 0.2}, 0, kTwoPi, 0},
        {"u min, decreasing v, sense 1", cylinder, {0, 1.8}, {0, 0.2}, 1, 0, 0},
        {"u max, decreasing v, sense 1", cylinder, {kTwoPi, 1.8}, {kTwoPi, 0.2}, 1, -kTwoPi, 0},
        {"u max, increasing v, sense 0", cylinder, {kTwoPi, 0.2}, {kTwoPi, 1.8}, 0, -kTwoPi, 0},
        {"u max, increasing v, sense 1", cylinder, {kTwoPi, 0.2}, {kTwoPi, 1.8}, 1, 0, 0},
        {"inside the rectangle", cylinder, {1, 0.2}, {1, 1.8}, 1, 0, 0},
        {"v min on a surface closed in u only", u_closed, {1.5, 1}, {0.5, 1}, 1, 0, 0},
        {"u min of a surface closed in u", u_closed, {0, 1.2}, {0, 2.5}, 1, 2, 0},
        {"v min, decreasing u, sense 1", v_closed, {1.5, 1}, {0.5, 1}, 1, 0, 2},
        {"v min, increasing u, sense 0", v_closed, {0.5, 1}, {1.5, 1}, 0, 0, 2},
        {"v max, increasing u, sense 1", v_closed, {0.5, 3}, {1.5, 3}, 1, 0, -2},
        {"v max, decreasing u, sense 1", v_closed, {1.5, 3}, {0.5, 3}, 1, 0, 0},
        {"u min of a surface closed in v only", v_closed, {0, 1.2}, {0, 2.5}, 1, 0, 0},
        {"an open surface", open, {0, 1.2}, {0, 2.5}, 1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const db_ptr curve = ParmLine(c.a[0], c.a[1], c.b[0], c.b[1]);
        int moved = -1;
        ASSERT_EQ(gdx__ShiftSeamParmCurve(0, curve, c.surface, c.loop_sense, &moved), 0);
        EXPECT_EQ(moved, c.du != 0 || c.dv != 0 ? 1 : 0);
        // Exactly the period: the ends land on the other side of the seam.
        EXPECT_VEC_NEAR(End(curve, 0), (Vec3{c.a[0] + c.du, c.a[1] + c.dv, 0}), 1e-12);
        EXPECT_VEC_NEAR(End(curve, 1), (Vec3{c.b[0] + c.du, c.b[1] + c.dv, 0}), 1e-12);
    }
}

TEST_F(SeamShift, ACurvedPieceBetweenPointsOfTheSeamStays)
{
    const db_ptr cylinder = Cylinder(1.0, 2.0);
    // Both ends on u = 0, bulging into the rectangle.
    const db_ptr arc = Nurb(2, {0, 0, 0, 1, 1, 1}, {{0, 0.2, 0, 1}, {0.8, 1.0, 0, 1}, {0, 1.8, 0, 1}}, false, true);
    int moved = -1;
    ASSERT_EQ(gdx__ShiftSeamParmCurve(0, arc, cylinder, 1, &moved), 0);
    EXPECT_EQ(moved, 0);
    EXPECT_VEC_NEAR(End(arc, 0), (Vec3{0, 0.2, 0}), 0);
}

} // namespace
