// Tests of the break parameters of every curve type (NURB corners, cusps, coincident
// control points and straight spans, polylines, composites laid end to end, offsets and
// trims in their own parameter, normalised lists) and of the straight spans of NURB
// curves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "gdx.h"
#include "gdx_curve_support.h"
#include "mpm.h"

namespace {

using gdx_curve_test::Hom;
using gdx_curve_test::LockCount;
using gdx_curve_test::Vec3;

class Breaks : public gdx_curve_test::CurveModel {
protected:
    // The break list, checked to be strictly ascending, with the status expected.
    std::vector<double> List(db_ptr curve, int flags = 0, int expect = 0)
    {
        double *parms = reinterpret_cast<double *>(0x1);
        int count = -1;
        EXPECT_EQ(gdx_GetCurveBreakParms(flags, curve, gdx_Tolerances->MODEL_SPACE_PNT_TOL, &parms, &count), expect);
        if (curve != MDA_NULL_PTR) {
            EXPECT_EQ(LockCount(curve), 0u);
        }
        std::vector<double> out(parms, parms + (count > 0 ? count : 0));
        if (count == 0) {
            EXPECT_EQ(parms, nullptr);
        }
        std::free(parms);
        for (std::size_t k = 1; k < out.size(); ++k)
            EXPECT_LT(out[k - 1], out[k]) << "not ascending at " << k;
        return out;
    }
    // A non-rational NURB of the degree through Euclidean points.
    db_ptr Nurb3(int degree, const std::vector<double> &knots, const std::vector<Vec3> &pts)
    {
        std::vector<Hom> h;
        for (const Vec3 &p : pts)
            h.push_back({p.x, p.y, p.z, 1});
        return Nurb(degree, knots, h, false);
    }
};

using V = std::vector<double>;

TEST_F(Breaks, NurbCornersCuspsAndSmoothJoints)
{
    const V simple = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    const V triple = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
    const struct {
        const char *name;
        V knots;
        std::vector<Vec3> pts;
        V expect;
    } cases[] = {
        // Simple knots keep a cubic C2 however sharply its polygon turns.
        {"simple knots, zigzag polygon", simple, {{0, 0, 0}, {1, 5, 0}, {2, -5, 0}, {3, 5, 0}, {4, -5, 0}, {5, 0, 0}}, {}},
        // A triple knot: the curve passes through P3, with tangents P3 - P2 and P4 - P3.
        {"triple knot at a corner", triple, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {3, 2, 0}, {3, 3, 0}, {4, 4, 0}}, {1}},
        {"triple knot, tangent", triple, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 2, 0}, {6, 0, 0}}, {}},
        {"triple knot, cusp", triple, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {2, 1.1, 0}, {1, 3, 0}, {0, 4, 0}}, {1}},
        // P2 = P3 around a double knot: the one-sided tangents vanish there and the legs
        // P2 - P1 and P4 - P2 decide.
        {"coincident pair, corner", {0, 0, 0, 0, 1, 1, 2, 2, 2, 2}, {{0, 0, 0}, {1, 0.5, 0}, {2, 0, 0}, {2, 0, 0}, {2.5, 1, 0}, {4, 0, 0}}, {1}},
        {"coincident pair, smooth", {0, 0, 0, 0, 1, 1, 2, 2, 2, 2}, {{0, 2, 0}, {1, 0.5, 0}, {2, 0, 0}, {2, 0, 0}, {3, -0.5, 0}, {4, 1, 0}}, {}},
        // Collinear points running one way: one straight span over the whole domain.
        {"straight", simple, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {4, 4, 4}, {5, 5, 5}, {7, 7, 7}}, {}},
        // Straight over [0, 1] (P0 ... P3 collinear), curved after it.
        {"straight then curved", simple, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 2, 0}, {4, 4, 0}}, {1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(List(Nurb3(3, c.knots, c.pts)), c.expect) << c.name;
    // A degree-1 curve over [2, 4] with a corner at 3, normalised: 0.5.
    const db_ptr corner = Nurb3(1, {2, 2, 3, 4, 4}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    EXPECT_EQ(List(corner), V{3});
    EXPECT_EQ(List(corner, GDX_NORMALISED), V{0.5});
}

TEST_F(Breaks, StraightSpansOfNurbCurves)
{
    auto spans = [&](int degree, const V &knots, const std::vector<Vec3> &pts) {
        void *rec = nullptr;
        const db_ptr h = Nurb3(degree, knots, pts);
        EXPECT_EQ(mda_Lock(0, h, &rec), 0);
        double(*list)[2] = nullptr;
        int n = -1;
        EXPECT_EQ(gdx__NurbCurveLinearSpans(0, static_cast<gdx_nurb_curve *>(rec), &list, &n), 0);
        mda_Unlock(0, h);
        std::vector<std::pair<double, double>> out;
        for (int k = 0; k < n; ++k)
            out.push_back({list[k][0], list[k][1]});
        std::free(list);
        return out;
    };
    using S = std::vector<std::pair<double, double>>;
    // Two straight legs meeting at a corner: each leg is a span of its own.
    EXPECT_EQ(spans(1, {0, 0, 1, 2, 2}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), (S{{0, 1}, {1, 2}}));
    // Collinear legs in one direction merge; one that turns back stays apart.
    EXPECT_EQ(spans(1, {0, 0, 1, 2, 3, 3}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}), (S{{0, 3}}));
    EXPECT_EQ(spans(1, {0, 0, 1, 2, 2}, {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}), (S{{0, 1}, {1, 2}}));
    // Straight, curved, straight: the curved span in the middle separates them.
    EXPECT_EQ(spans(2, {0, 0, 0, 1, 2, 3, 3, 3}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}}),
              (S{{0, 1}, {2, 3}}));
    EXPECT_EQ(spans(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), S{});
}

TEST_F(Breaks, PolylinesCompositesOffsetsAndTrims)
{
    const db_ptr five = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}});
    EXPECT_EQ(List(five), (V{1, 2, 3}));
    EXPECT_EQ(List(Polyline({{0, 0, 0}, {1, 0, 0}})), V{});
    // Members [0, 2] and [0, 3] (a corner at 1), the second reversed: the joint at 2 and
    // the corner at 2 + (3 - 1) = 4.
    const db_ptr line = Line({0, 0, 0}, {2, 0, 0}, 0, 2);
    const db_ptr bent = Nurb3(1, {0, 0, 1, 3, 3}, {{2, 0, 0}, {3, 0, 0}, {3, 2, 0}});
    EXPECT_EQ(List(Composite({line, bent}, {1, 0})), (V{2, 4}));
    EXPECT_EQ(List(Composite({line, bent})), (V{2, 3}));
    // A reversed member with several breaks: still ascending.
    const db_ptr four = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}});
    EXPECT_EQ(List(Composite({line, four}, {1, 0})), (V{2, 3, 4}));
    EXPECT_EQ(List(Composite({line, four}, {1, 0}), GDX_NORMALISED), (V{0.4, 0.6, 0.8}));
    // An offset over [1.5, 4] of the polyline keeps the breaks inside its range.
    EXPECT_EQ(List(Offset({0, 0, 1}, 0.5, 1.5, 4, five)), (V{2, 3}));
    // Trims over [0.5, 2.5] of the polyline, either way: the breaks inside, in the trim's
    // own parameter (the distance from t0).
    EXPECT_EQ(List(Trim(1, 0.5, 2.5, five)), (V{0.5, 1.5}));
    EXPECT_EQ(List(Trim(0, 3.5, 1.5, five)), (V{0.5, 1.5}));
    // Conics and arcs have none.
    EXPECT_EQ(List(Arc(0, 0, 0, 1, 0, 6)), V{});
}

TEST_F(Breaks, SplinesBreakAtTheirCornersOnly)
{
    // Three quadratic segments over [0, 1, 3, 4]: a corner at 1 (the tangent turns), a
    // smooth joint at 3 (the same tangent on both sides).
    // Segment 0: (s, s^2) on [0, 1] ends at (1, 1) heading (1, 2).
    // Segment 1: (1 + 2 s, 1 - s + s^2 / 2) for s in [0, 2]: heading (2, -1), a corner; it
    // ends at (5, 1) heading (2, 1).
    // Segment 2: (5 + 2 s, 1 + s + s^2): heading (2, 1) at its start, smooth; it ends at
    // (7, 3).
    const db_ptr spline = Spline(2, {0, 1, 3, 4},
                                 {{0, 1, 0, 0, 0, 1, 0, 0, 0}, {1, 2, 0, 1, -1, 0.5, 0, 0, 0}, {5, 2, 0, 1, 1, 1, 0, 0, 0}});
    EXPECT_EQ(List(spline), V{1});
    // A composite of it and a line joined at the spline's end: the corner, the joint.
    EXPECT_EQ(List(Composite({spline, Line({7, 3, 0}, {8, 3, 0})})), (V{1, 4}));
}

TEST_F(Breaks, NurbBoundsInsideTheDomain)
{
    const std::vector<Hom> pts = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}};
    const double inner[2] = {0.5, 2.5}, short_range[2] = {1.5, 2.5};
    // Corners of the degree-1 curve at 1 and 2.
    EXPECT_EQ(List(Nurb(1, {0, 0, 1, 2, 3, 3}, pts, false, false, inner)), (V{1, 2}));
    EXPECT_EQ(List(Nurb(1, {0, 0, 1, 2, 3, 3}, pts, false, false, short_range)), (V{2}));
}

TEST_F(Breaks, RefusedHandles)
{
    auto *rec = NewRecord<gdx_vertex>(GDX_VERTEX);
    for (db_ptr h : {MDA_NULL_PTR, Store(rec)})
        EXPECT_EQ(List(h, 0, GDX_INVALIDENTITYTYPE), V{});
}

} // namespace
