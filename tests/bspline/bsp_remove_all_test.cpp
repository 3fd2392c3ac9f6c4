// Tests of the removal of every removable knot: knots inserted into curves and surfaces
// (plain and rational) come out again and the shape and points return; knots that carry
// a real change of derivative stay; the bound of the distance and the directions.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "bsp_test_support.h"

namespace {

using namespace bsp_test;

struct Freed {
    void operator()(void *r) const { mda_FreeMem(0, r); }
};

class RemoveAll : public Started {};

std::unique_ptr<gdx_nurb_curve, Freed> Cubic(bool rational)
{
    const std::vector<std::array<double, 3>> pts = {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 1, 0.5}, {4, 0, 2}, {5, 1, 0}, {6, -1, 1}};
    const std::vector<double> w = rational ? std::vector<double>{1, 0.7, 1.3, 0.9, 1.1, 1, 1.2} : std::vector<double>{};
    // A real C1 joint at 1 (double knot) and a real C2 joint at 2.
    return std::unique_ptr<gdx_nurb_curve, Freed>(MakeCurve(3, {0, 0, 0, 0, 1, 1, 2, 3, 3, 3, 3}, pts, w, rational));
}

TEST_F(RemoveAll, InsertedCurveKnotsComeOutAndTheCurveReturns)
{
    for (const bool rational : {false, true}) {
        SCOPED_TRACE(rational ? "rational" : "plain");
        auto work = Cubic(rational), ref = Cubic(rational);
        ASSERT_EQ(gdx__InsertNurbCurveKnot(0, work.get(), 0.4, 2, nullptr), 0);
        ASSERT_EQ(gdx__InsertNurbCurveKnot(0, work.get(), 2.5, 1, nullptr), 0);
        ASSERT_EQ(gdx__InsertNurbCurveKnot(0, work.get(), 1.0, 1, nullptr), 0); // the C1 joint, now C0 in form
        int removed = -1;
        ASSERT_EQ(gdx__RemoveNurbCurveKnots(0, work.get(), 1e-9, &removed), 0);
        EXPECT_EQ(removed, 4);
        ASSERT_EQ(work->num_of_knots, ref->num_of_knots);
        ASSERT_EQ(work->num_of_ctrl_pts, ref->num_of_ctrl_pts);
        for (int i = 0; i < ref->num_of_knots; ++i)
            EXPECT_EQ(work->knots[i], ref->knots[i]);
        for (int i = 0; i < 4 * ref->num_of_ctrl_pts; ++i)
            EXPECT_NEAR(work->ctrl_pts[i], ref->ctrl_pts[i], 1e-12) << i;
        for (int k = 0; k <= 60; ++k)
            EXPECT_LE(Distance(CurvePoint(work.get(), 0.05 * k), CurvePoint(ref.get(), 0.05 * k)), 1e-12);
    }
}

TEST_F(RemoveAll, KnotsOfRealJointsStay)
{
    auto work = Cubic(false);
    int removed = -1;
    ASSERT_EQ(gdx__RemoveNurbCurveKnots(0, work.get(), 1e-9, &removed), 0);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(work->num_of_knots, 11);
    // A tolerance as large as the curve lets the joints go too, each within it.
    auto loose = Cubic(false), ref = Cubic(false);
    ASSERT_EQ(gdx__RemoveNurbCurveKnots(0, loose.get(), 10.0, &removed), 0);
    EXPECT_GT(removed, 0);
    EXPECT_EQ(loose->num_of_knots, ref->num_of_knots - removed);
    // A Bezier curve has nothing to remove.
    auto bezier = std::unique_ptr<gdx_nurb_curve, Freed>(
        MakeCurve(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {}, false));
    ASSERT_EQ(gdx__RemoveNurbCurveKnots(0, bezier.get(), 1.0, &removed), 0);
    EXPECT_EQ(removed, 0);
}

TEST_F(RemoveAll, SurfaceDirectionsEachComeBack)
{
    std::vector<std::vector<Point4>> net;
    for (int j = 0; j < 4; ++j) {
        net.emplace_back();
        for (int i = 0; i < 5; ++i) {
            const double w = 1.0 + 0.2 * ((i + j) % 3);
            net.back().push_back({{w * i, w * (j + 0.3 * std::sin(i)), w * std::cos(i + j), w}});
        }
    }
    const std::vector<double> U = {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, V = {0, 0, 0, 0.3, 1, 1, 1};
    std::unique_ptr<gdx_nurb_surf, Freed> work(MakeSurf(3, 2, U, V, net, true));
    std::unique_ptr<gdx_nurb_surf, Freed> ref(MakeSurf(3, 2, U, V, net, true));
    ASSERT_EQ(gdx__InsertNurbSurfKnot(GDX_INSERT_U_KNOT, work.get(), 0.25, 2, nullptr), 0);
    ASSERT_EQ(gdx__InsertNurbSurfKnot(0, work.get(), 0.7, 1, nullptr), 0);
    int removed = -1;
    ASSERT_EQ(gdx__RemoveNurbSurfKnots(0, work.get(), 1e-9, &removed), 0);
    EXPECT_EQ(removed, 3);
    ASSERT_EQ(work->num_of_u_ctrl_pts, 5);
    ASSERT_EQ(work->num_of_v_ctrl_pts, 4);
    EXPECT_EQ(work->u_coords, 20);
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 20; ++k)
            EXPECT_NEAR(work->ctrl_pts[j][k], ref->ctrl_pts[j][k], 1e-12);
    for (int a = 0; a <= 8; ++a)
        for (int b = 0; b <= 8; ++b)
            EXPECT_LE(Distance(SurfPoint(work.get(), a / 8.0, b / 8.0), SurfPoint(ref.get(), a / 8.0, b / 8.0)), 1e-12);
    // Nothing more to remove: the record stays as it is.
    ASSERT_EQ(gdx__RemoveNurbSurfKnots(0, work.get(), 1e-9, &removed), 0);
    EXPECT_EQ(removed, 0);
}

} // namespace
