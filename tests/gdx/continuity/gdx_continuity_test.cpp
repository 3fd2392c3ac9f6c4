// Tests of the continuity queries: orders of constructed C0, C1, G1, C2 and smooth joins of
// NURB, spline and polyline curves, composites with their joint orders, offsets, closed
// circles and kinked seams, surface orders by type, poles, and curvatures of curves and
// surfaces against closed forms.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "bsp.h"
#include "gdx_xform_fixture.h"

namespace {

using namespace gdx_xform_test;
using gdx_curve_test::LockCount;

const gdx_ContTolerances kTol = {1e-6, 1e-4, 1e-4, 1e-3};
constexpr int kGeo = GDX_CONT_GEOMETRIC;

class Continuity : public XformModel {
protected:
    int Order(db_ptr h, int flags = 0)
    {
        int order = -99;
        EXPECT_EQ(gdx_GetCurveContinuity(flags, h, &kTol, &order), 0);
        EXPECT_EQ(LockCount(h), 0u);
        return order;
    }
    std::pair<int, int> Orders(db_ptr h, int flags = 0)
    {
        int u = -99, v = -99;
        EXPECT_EQ(gdx_GetSurfContinuity(flags, h, &kTol, &u, &v), 0);
        return {u, v};
    }
    // A clamped cubic over [0, 2] with the interior knot 1 of the multiplicity, from the
    // points.
    db_ptr CubicWithKnot(int multiplicity, const std::vector<Hom> &pts)
    {
        std::vector<double> knots = {0, 0, 0, 0};
        for (int i = 0; i < multiplicity; ++i)
            knots.push_back(1);
        knots.insert(knots.end(), {2, 2, 2, 2});
        return Nurb(3, knots, pts, false);
    }
    // The full circle of radius r as four rational quarter arcs, closed.
    db_ptr Circle(double r, double kink = 0.0)
    {
        const double w = std::sqrt(0.5);
        std::vector<Hom> pts;
        const double xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
        for (int i = 0; i < 9; ++i) {
            const double wi = i % 2 ? w : 1.0;
            const double y = (i == 1 ? xy[i][1] + kink : xy[i][1]) * r;
            pts.push_back({wi * xy[i][0] * r, wi * y, 0, wi});
        }
        const db_ptr h = Nurb(2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, pts, true);
        void *raw = nullptr;
        EXPECT_EQ(mda_Lock(0, h, &raw), 0);
        static_cast<gdx_nurb_curve *>(raw)->closed = 1;
        EXPECT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, h), 0);
        return h;
    }
};

TEST_F(Continuity, NurbJoinsOfEveryOrder)
{
    // Points of one cubic polynomial: a knot inserted into it leaves every derivative
    // continuous.
    std::vector<Hom> bezier = {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 1, 1}, {4, 0, 0, 1}};
    const db_ptr smooth = Nurb(3, {0, 0, 0, 0, 1, 1, 1, 1}, bezier, false);
    void *raw = nullptr;
    ASSERT_EQ(mda_Lock(0, smooth, &raw), 0);
    ASSERT_EQ(gdx__InsertNurbCurveKnot(0, static_cast<gdx_nurb_curve *>(raw), 0.4, 1, nullptr), 0);
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, smooth), 0);

    std::vector<Hom> five = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, -1, 0.5, 1}, {3, 1, 0, 1}, {4, 0, 1, 1}};
    std::vector<Hom> six = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, -1, 0, 1}, {3, 0, 0.5, 1}, {4, 1, 0, 1}, {5, 0, 0, 1}};
    // Triple knot: the joint is P3. Collinear legs of lengths 1 and 2 turn no corner (G1)
    // but change speed (C0); a bent leg makes a corner.
    std::vector<Hom> g1 = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}, {3, 1, 0, 1}, {5, 1, 0, 1}, {6, 0, 0, 1}, {7, 0, 0, 1}};
    std::vector<Hom> corner = g1;
    corner[4] = {5, 2, 0, 1};
    std::vector<Hom> c1 = g1; // equal legs: the first derivatives agree as well
    c1[4] = {4, 1, 0, 1};
    struct Case {
        const char *name;
        db_ptr curve;
        int parametric, geometric;
    };
    const Case cases[] = {
        {"one segment", Nurb(3, {0, 0, 0, 0, 1, 1, 1, 1}, bezier, false), 3, 3},
        {"inserted knot", smooth, 3, 3},
        {"simple knot (C2)", CubicWithKnot(1, five), 2, 2},
        {"double knot (C1)", CubicWithKnot(2, six), 1, 1},
        {"triple knot, equal legs (C1)", CubicWithKnot(3, c1), 1, 1},
        {"triple knot, collinear legs (G1)", CubicWithKnot(3, g1), 0, 1},
        {"triple knot, corner (C0)", CubicWithKnot(3, corner), 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Order(c.curve), c.parametric);
        EXPECT_EQ(Order(c.curve, kGeo), c.geometric);
    }
}

TEST_F(Continuity, ClosedCircleAndItsKinkedSeam)
{
    EXPECT_EQ(Order(Circle(2.0), kGeo), 2);
    EXPECT_EQ(Order(Circle(2.0, 0.3), kGeo), 0);
}

TEST_F(Continuity, SeamOfABoundedClosedCurveIsTakenInsideTheRange)
{
    // A closed curve whose range ends at interior knots: the seam compares the range's own
    // ends, not the spans beyond them.
    const db_ptr circle = Circle(1.0);
    void *raw = nullptr;
    ASSERT_EQ(mda_Lock(0, circle, &raw), 0);
    auto *rec = static_cast<gdx_nurb_curve *>(raw);
    rec->bounds[0] = 0.25;
    rec->bounds[1] = 0.75; // from (0, 1) to (0, -1): not closed, and marked so
    rec->closed = 1;
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, circle), 0);
    EXPECT_EQ(Order(circle, kGeo), -1);
}

TEST_F(Continuity, PolylineVertices)
{
    EXPECT_EQ(Order(Polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}})), 1);
    EXPECT_EQ(Order(Polyline({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}})), 0);
    EXPECT_EQ(Order(Polyline({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}), kGeo), 1);
    EXPECT_EQ(Order(Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), kGeo), 0);
    EXPECT_EQ(Order(Polyline({{0, 0, 0}, {1, 0, 0}})), 1);
}

TEST_F(Continuity, SplineBreakpoints)
{
    // The segments of one quadratic polynomial: x = t, y = t^2 over [0, 1, 2].
    const db_ptr smooth = Spline(2, {0, 1, 2}, {{0, 1, 0, 0, 0, 1, 0, 0, 0}, {1, 1, 0, 1, 2, 1, 0, 0, 0}});
    const db_ptr kinked = Spline(2, {0, 1, 2}, {{0, 1, 0, 0, 0, 1, 0, 0, 0}, {1, 1, 0, 1, -2, 1, 0, 0, 0}});
    const db_ptr gap = Spline(1, {0, 1, 2}, {{0, 1, 0, 0, 0, 0}, {1, 1, 0.5, 0, 0, 0}});
    EXPECT_EQ(Order(smooth), 2);
    EXPECT_EQ(Order(kinked), 0);
    EXPECT_EQ(Order(gap), -1);
}

TEST_F(Continuity, CompositeOrdersAndJointCodes)
{
    // Two lines that do not meet.
    const db_ptr apart = Composite({Line({0, 0, 0}, {1, 0, 0}), Line({1, 1, 0}, {2, 1, 0})});
    EXPECT_EQ(Order(apart), -1);
    EXPECT_EQ(Order(apart, GDX_CONT_JOINT_CODES), -1);
    void *raw = nullptr;
    ASSERT_EQ(mda_Lock(0, apart, &raw), 0);
    auto *rec = static_cast<gdx_comp_curve *>(raw);
    ASSERT_NE(rec->trans_code, nullptr);
    EXPECT_EQ(rec->trans_code[0], -1);
    EXPECT_EQ(rec->trans_code[1], -1);
    mda_Unlock(0, apart);

    // A reversed second member that continues the first in a straight line.
    const db_ptr tangent = Composite({Line({0, 0, 0}, {1, 0, 0}), Line({2, 0, 0}, {1, 0, 0})}, {1, 0});
    EXPECT_GE(Order(tangent, kGeo), 1);
    // Joints recorded one by one: straight on, a corner, and the closing corner of a
    // closed triangle.
    const db_ptr triangle = Composite({Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {2, 0, 0}), Line({2, 0, 0}, {1, 1, 0}),
                                       Line({1, 1, 0}, {0, 0, 0})});
    ASSERT_EQ(mda_Lock(0, triangle, &raw), 0);
    static_cast<gdx_comp_curve *>(raw)->closed = 1;
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, triangle), 0);
    EXPECT_EQ(Order(triangle, GDX_CONT_JOINT_CODES | kGeo), 0);
    ASSERT_EQ(mda_Lock(0, triangle, &raw), 0);
    rec = static_cast<gdx_comp_curve *>(raw);
    EXPECT_EQ(rec->trans_code[0], 2); // straight on: two lines have no curvature
    EXPECT_EQ(rec->trans_code[1], 0);
    EXPECT_EQ(rec->trans_code[2], 0);
    EXPECT_EQ(rec->trans_code[3], 0); // the closing corner
    mda_Unlock(0, triangle);
    // A member's own corner counts, whatever its type.
    const db_ptr kinked_member = Composite({Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})});
    EXPECT_EQ(Order(kinked_member, kGeo), 0);
}

TEST_F(Continuity, OffsetsLoseOneOrder)
{
    EXPECT_EQ(Order(Offset({0, 0, 1}, 0.5, 0.0, 1.0, Arc(0, 0, 0, 1, 0, 1))), 1);
    const db_ptr apart = Composite({Line({0, 0, 0}, {1, 0, 0}), Line({1, 1, 0}, {2, 1, 0})});
    EXPECT_EQ(Order(Offset({0, 0, 1}, 0.5, 0.0, 2.0, apart)), -1);
    int order = 0;
    EXPECT_EQ(gdx_GetCurveContinuity(0, Plane(1, 1), &kTol, &order), GDX_ENTITYNOTCURVE);
}

// A trim curve is as smooth as the piece it cuts out, and asking leaves no entity behind.
TEST_F(Continuity, TrimCurvesAnswerForTheirPiece)
{
    std::vector<Hom> corner = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}, {3, 1, 0, 1},
                               {5, 2, 0, 1}, {6, 0, 0, 1}, {7, 0, 0, 1}};
    const db_ptr base = CubicWithKnot(3, corner);
    const db_ptr before = Trim(1, 0.2, 0.8, base);
    const db_ptr across = Trim(1, 0.5, 1.5, base);
    const db_ptr backwards = Trim(0, 1.7, 0.4, base);
    mda_ModelInfo info{};
    ASSERT_EQ(mda_GetModelInfo(model_, &info), 0);
    const int live = info.live_count;
    EXPECT_EQ(Order(before), 3);
    EXPECT_EQ(Order(across), 0);
    EXPECT_EQ(Order(backwards), 0);
    ASSERT_EQ(mda_GetModelInfo(model_, &info), 0);
    EXPECT_EQ(info.live_count, live);
}

TEST_F(Continuity, SurfaceOrdersByType)
{
    const db_ptr cornered = [&] {
        auto *rec = NewRecord<gdx_ext_surf>(GDX_EXT_SURF);
        rec->extrude_vec[2] = 1.0;
        rec->v_parm = 1.0;
        rec->gen_curve = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
        return Store(rec);
    }();
    EXPECT_EQ(Orders(StoreSphere(1.0)), std::make_pair(2, 2));
    EXPECT_EQ(Orders(Torus(3, 1)), std::make_pair(2, 2));
    EXPECT_EQ(Orders(Cylinder(1, 1)), std::make_pair(2, 1));
    EXPECT_EQ(Orders(Plane(1, 1)), std::make_pair(1, 1));
    EXPECT_EQ(Orders(cornered, kGeo), std::make_pair(0, 1));
    EXPECT_EQ(Orders(StoreRev()).second, 2);
    EXPECT_EQ(Orders(StoreRuled(0)).second, 1);
    EXPECT_EQ(Orders(SomeSplineSurf()), std::make_pair(2, 1));
    int u = 0, v = 0;
    EXPECT_EQ(gdx_GetSurfContinuity(0, OffsetSurf(Plane(1, 1), 1.0), &kTol, &u, &v), GDX_INVALIDENTITYTYPE);
}

TEST_F(Continuity, NurbSurfaceJointsAndPoles)
{
    // Linear in u with an interior knot, linear in v; the first row collapses to a point,
    // where Su vanishes and no tangent direction can be compared.
    NurbDesc d;
    d.p = 1;
    d.q = 1;
    d.U = {0, 0, 0.5, 1, 1};
    d.V = {0, 0, 1, 1};
    d.nu = 3;
    d.nv = 2;
    for (int i = 0; i < 3; ++i)
        d.pts.push_back({0, 0, 0, 1});
    for (int i = 0; i < 3; ++i)
        d.pts.push_back({1.0 + i, 0, 1, 1});
    EXPECT_EQ(Orders(NurbSurf(d), kGeo), std::make_pair(1, 1));
    // The same fan with a corner in the second row at the knot.
    d.pts[5] = {2, 1, 1, 1};
    EXPECT_EQ(Orders(NurbSurf(d), kGeo).first, 0);
    // A u seam that does not close.
    const db_ptr open = NurbSurf(d, nullptr, nullptr, 1, 0);
    EXPECT_EQ(Orders(open).first, -1);
}

TEST_F(Continuity, CurveCurvatures)
{
    const double line[3][3] = {{0, 0, 0}, {2, 1, 0}, {0, 0, 0}};
    const double stopped[3][3] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}};
    const double circle[3][3] = {{2, 0, 0}, {0, 3, 0}, {-4.5, 0, 0}}; // radius 2 at speed 3
    double k = -1;
    EXPECT_EQ(gdx__CurvatureFromDerivs(0, line, &k), 0);
    EXPECT_EQ(k, 0.0);
    gdx__CurvatureFromDerivs(0, stopped, &k);
    EXPECT_EQ(k, DBL_MAX);
    gdx__CurvatureFromDerivs(0, circle, &k);
    EXPECT_NEAR(k, 0.5, 1e-15);
    // An infinite curvature fails the geometric level-2 test, even against itself.
    EXPECT_EQ(gdx__TestContinuity(kGeo, &kTol, 2, stopped, stopped), 0);
    EXPECT_EQ(gdx__TestContinuity(kGeo, &kTol, 2, circle, circle), 1);
}

TEST_F(Continuity, SurfaceCurvaturesOfSphereCylinderAndPlane)
{
    struct Case {
        const char *name;
        db_ptr surface;
        double K, absH;
    };
    const Case cases[] = {
        {"sphere", StoreSphere(2.0), 0.25, 0.5},
        {"cylinder", Cylinder(4.0, 3.0), 0.0, 0.125},
        {"plane", Plane(2.0, 2.0), 0.0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Table table;
        table.Fill(0.0);
        ASSERT_EQ(gdx_EvalSurfDerivs(GDX_NORMALISED, c.surface, 0.3, 0.4, 2, table.Out()), 0);
        gdx_SurfCurvature curv;
        ASSERT_EQ(gdx__SurfaceCurvatures(0, nullptr, table.Out(), &curv), 0);
        EXPECT_NEAR(curv.K, c.K, 1e-12);
        EXPECT_NEAR(std::fabs(curv.H), c.absH, 1e-12);
        EXPECT_NEAR(std::min(std::fabs(curv.k1), std::fabs(curv.k2)), c.K == 0 ? 0.0 : c.absH, 1e-6);
    }
}

} // namespace
