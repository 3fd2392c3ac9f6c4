// Tests of the straight intervals of curves, the classification of their pieces, the turn
// parameters of chord polygons, the sampled degenerate test and the refusal of boxes that
// need the curve approximation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "gdx.h"
#include "gdx_approx.h"
#include "gdx_curve_support.h"
#include "mpm.h"

namespace {

using gdx_curve_test::Hom;
using gdx_curve_test::LockCount;
using gdx_curve_test::Vec3;
using Pairs = std::vector<std::pair<double, double>>;
using V = std::vector<double>;

class Intervals : public gdx_curve_test::CurveModel {
protected:
    db_ptr Nurb3(int degree, const V &knots, const std::vector<Vec3> &pts)
    {
        std::vector<Hom> h;
        for (const Vec3 &p : pts)
            h.push_back({p.x, p.y, p.z, 1});
        return Nurb(degree, knots, h, false);
    }
    Pairs Straight(db_ptr curve)
    {
        double(*list)[2] = nullptr;
        int n = -1;
        EXPECT_EQ(gdx__CurveLinearIntervals(0, curve, &list, &n), 0);
        EXPECT_EQ(LockCount(curve), 0u);
        Pairs out;
        for (int k = 0; k < n; ++k)
            out.push_back({list[k][0], list[k][1]});
        std::free(list);
        return out;
    }
    struct Classified {
        Pairs pieces;
        std::vector<int> classes;
    };
    Classified Classify(db_ptr curve, int expect = 0)
    {
        double(*pieces)[2] = nullptr;
        char *classes = nullptr;
        int n = -1;
        EXPECT_EQ(gdx__ClassifyCurveIntervals(0, curve, gdx_Tolerances->MODEL_SPACE_PNT_TOL, &pieces, &classes, &n),
                  expect);
        EXPECT_EQ(LockCount(curve), 0u);
        Classified out;
        for (int k = 0; k < n; ++k) {
            out.pieces.push_back({pieces[k][0], pieces[k][1]});
            out.classes.push_back(classes[k]);
        }
        if (n <= 0) {
            EXPECT_EQ(pieces, nullptr);
            EXPECT_EQ(classes, nullptr);
        }
        std::free(pieces);
        std::free(classes);
        return out;
    }
    V Turns(db_ptr curve, int flags = 0)
    {
        double *list = nullptr;
        int n = -1;
        EXPECT_EQ(gdx__CurveTurnBreakParms(flags, curve, 0.866, &list, &n), 0);
        V out(list, list + n);
        std::free(list);
        return out;
    }
};

TEST_F(Intervals, StraightIntervalsByType)
{
    // A quadratic of a straight leg, a bend and a straight leg.
    const db_ptr leg_bend_leg =
        Nurb3(2, {0, 0, 0, 1, 2, 3, 3, 3}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}});
    EXPECT_EQ(Straight(leg_bend_leg), (Pairs{{0, 1}, {2, 3}}));
    // Two straight spans that meet at a corner make one interval.
    const db_ptr corner = Nurb3(2, {0, 0, 0, 1, 1, 2, 2, 2}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}});
    EXPECT_EQ(Straight(corner), (Pairs{{0, 2}}));
    // Bounds inside the knot domain clip the intervals.
    const double bounds[2] = {0.5, 2.5};
    const db_ptr clipped = Nurb(2, {0, 0, 0, 1, 2, 3, 3, 3},
                                {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {2, 1, 0, 1}, {2, 2, 0, 1}}, false, false,
                                bounds);
    EXPECT_EQ(Straight(clipped), (Pairs{{0.5, 1}, {2, 2.5}}));
    // Degree 1: the whole range; a degree-1 composite: one interval per member.
    const db_ptr line = Line({0, 0, 0}, {1, 1, 0}, 2, 5);
    EXPECT_EQ(Straight(line), (Pairs{{2, 5}}));
    const db_ptr poly = Polyline({{1, 1, 0}, {2, 1, 0}, {2, 3, 0}});
    EXPECT_EQ(Straight(Composite({line, poly})), (Pairs{{0, 3}, {3, 5}}));
    // A spline: a straight segment (degree-2 coefficients along one direction) and a
    // parabolic one.
    const db_ptr spline = Spline(2, {0, 1, 2}, {{0, 1, 1, 0, 2, 2, 0, 0, 0}, {2, 2, 0, 4, 1, -1, 0, 0, 0}});
    EXPECT_EQ(Straight(spline), (Pairs{{0, 1}}));
    // A composite of higher degree: members laid end to end, a reversed one mirrored.
    EXPECT_EQ(Straight(Composite({leg_bend_leg, spline})), (Pairs{{0, 1}, {2, 3}, {3, 4}}));
    EXPECT_EQ(Straight(Composite({spline, leg_bend_leg}, {0, 1})), (Pairs{{1, 2}, {2, 3}, {4, 5}}));
    // An offset keeps its base's intervals inside its own range.
    EXPECT_EQ(Straight(Offset({0, 0, 1}, 0.1, 0.5, 2.5, leg_bend_leg)), (Pairs{{0.5, 1}, {2, 2.5}}));
    // Arcs have none.
    EXPECT_EQ(Straight(Arc(0, 0, 0, 1, 0, 3)), Pairs{});
}

TEST_F(Intervals, ClassifiedPieces)
{
    // A straight line: one straight piece; all control points equal: one degenerate piece.
    const Classified line = Classify(Line({0, 0, 0}, {3, 4, 0}));
    EXPECT_EQ(line.pieces, (Pairs{{0, 1}}));
    EXPECT_EQ(line.classes, (std::vector<int>{GDX_PIECE_STRAIGHT}));
    const Classified point = Classify(Line({1, 1, 1}, {1, 1, 1}));
    EXPECT_EQ(point.classes, (std::vector<int>{GDX_PIECE_DEGENERATE}));
    // A cubic with a corner at a triple knot: two curved pieces.
    const db_ptr cubic = Nurb3(3, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2},
                               {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {3, 2, 0}, {4, 3, 0}, {3, 4, 0}});
    const Classified kinked = Classify(cubic);
    EXPECT_EQ(kinked.pieces, (Pairs{{0, 1}, {1, 2}}));
    EXPECT_EQ(kinked.classes, (std::vector<int>{GDX_PIECE_CURVED, GDX_PIECE_CURVED}));
    // Two straight spans meeting at a corner: one straight interval, cut at the turn into
    // two straight pieces.
    const db_ptr corner = Nurb3(2, {0, 0, 0, 1, 1, 2, 2, 2}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}});
    const Classified legs = Classify(corner);
    EXPECT_EQ(legs.pieces, (Pairs{{0, 1}, {1, 2}}));
    EXPECT_EQ(legs.classes, (std::vector<int>{GDX_PIECE_STRAIGHT, GDX_PIECE_STRAIGHT}));
}

int entities = 0;
int CountOne(db_ptr)
{
    ++entities;
    return 0;
}

TEST_F(Intervals, LegsAroundABendAreCutThroughSubCurves)
{
    const db_ptr curve =
        Nurb3(2, {0, 0, 0, 1, 2, 3, 3, 3}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}});
    entities = 0;
    ASSERT_EQ(mda_ForEachEntity(0, model_, CountOne), 0);
    const int before = entities;
    const Classified c = Classify(curve);
    EXPECT_EQ(c.pieces, (Pairs{{0, 1}, {1, 2}, {2, 3}}));
    EXPECT_EQ(c.classes, (std::vector<int>{GDX_PIECE_STRAIGHT, GDX_PIECE_CURVED, GDX_PIECE_STRAIGHT}));
    // The sub-curves made on the way are gone again.
    entities = 0;
    ASSERT_EQ(mda_ForEachEntity(0, model_, CountOne), 0);
    EXPECT_EQ(entities, before);
}

TEST_F(Intervals, TurnParameters)
{
    EXPECT_EQ(Turns(Polyline({{0, 0, 0}, {1, 0, 0}})), V{});
    EXPECT_EQ(Turns(Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})), V{1});
    EXPECT_EQ(Turns(Polyline({{0, 0, 0}, {1, 0, 0}, {2, 0.1, 0}})), V{}); // cos above the limit
    EXPECT_EQ(Turns(Polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}})), V{});
    // A sharp joint at 1 that starts a straight stretch ending at 4: each value once.
    const db_ptr stretch = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {1, 3, 0}, {2, 3, 0}});
    EXPECT_EQ(Turns(stretch), (V{1, 4}));
    EXPECT_EQ(Turns(stretch, GDX_NORMALISED), (V{0.2, 0.8}));
    // A straight stretch that runs to the end is reported where it starts.
    EXPECT_EQ(Turns(Polyline({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}})), (V{1, 2}));
}

TEST_F(Intervals, DegenerateCurvesAndApproximationBoxes)
{
    int degenerate = -1;
    const db_ptr tiny = Nurb3(2, {0, 0, 0, 1, 1, 1}, {{1, 1, 1}, {1.0001, 1, 1}, {1, 1.0001, 1}});
    EXPECT_EQ(gdx__IsCurveDegenerate(0, tiny, 1e-3, &degenerate), 0);
    EXPECT_EQ(degenerate, 1);
    const db_ptr circle = Arc(0, 0, 0, 10, 0, 6.283185307179586);
    EXPECT_EQ(gdx__IsCurveDegenerate(0, circle, 1, &degenerate), 0);
    EXPECT_EQ(degenerate, 0);
    // The box of the circle's approximation: its points lie on the circle, within the
    // chord tolerance of its extremes.
    double box[6] = {0, 0, 0, 0, 0, 0};
    ASSERT_EQ(gdx__CurveApproxBox(GDX_TOLERANCE, circle, 0.01, 0, 0, box), 0);
    for (int k = 0; k < 2; ++k) {
        EXPECT_GE(box[k], -10 - 1e-9);
        EXPECT_LE(box[k], -10 + 0.01);
        EXPECT_LE(box[k + 3], 10 + 1e-9);
        EXPECT_GE(box[k + 3], 10 - 0.01);
    }
    EXPECT_NEAR(box[2], 0.0, 1e-12);
    EXPECT_NEAR(box[5], 0.0, 1e-12);
    // A further curve widens the box passed in.
    const db_ptr line = Nurb3(1, {0, 0, 1, 1}, {{20, 0, 5}, {21, 0, 5}});
    const double circle_min_x = box[0];
    ASSERT_EQ(gdx__CurveApproxBox(GDX_NUM_OF_POINTS, line, 0.0, 5, 1, box), 0);
    EXPECT_EQ(box[0], circle_min_x);
    EXPECT_NEAR(box[3], 21.0, 1e-12);
    EXPECT_NEAR(box[5], 5.0, 1e-12);
}

} // namespace
