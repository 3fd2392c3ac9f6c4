// Closing along the parameter box: corners of box points, the paths between pairs of
// ends, the clockwise order of chain ends, the classification of chains by their ends,
// and the seam and pole cells of closed surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gdx.h"
#include "mth.h"
#include "topology_loops_support.h"

namespace {

using topology_test::LoopsModel;

// A box of width 3 and height 2 away from the origin, so that u and v cannot be mixed up.
constexpr double kBox[4] = {2.0, 5.0, -1.0, 1.0};
constexpr double kTol = 1e-6;

TEST(BoxSide, NextCornerClockwise)
{
    struct Case {
        double u, v;
        int corner;
    };
    const Case cases[] = {
        {2.0, -1.0, 0}, // corner (u0, v0): up the left side
        {2.0, 0.3, 0},  // left side
        {2.0, 1.0, 1},  // corner (u0, v1)
        {3.5, 1.0, 1},  // top side
        {5.0, 1.0, 2},  // corner (u1, v1): down the right side
        {5.0, 0.3, 2},  // right side
        {5.0, -1.0, 3}, // corner (u1, v0)
        {3.5, -1.0, 3}, // bottom side
    };
    for (const Case &c : cases) {
        const double p[3] = {c.u, c.v, 0.0};
        int corner = -1;
        ASSERT_EQ(gcc__BoxSide(0, p, kBox, kTol, &corner), 0);
        EXPECT_EQ(corner, c.corner) << c.u << ", " << c.v;
    }
}

// The pieces between p and q run clockwise round the box, each stored backwards: the
// first ends at p, each later one ends where the one before starts, the last starts at q.
// Closed by the chord p -> q the path encloses the area given (shoelace, by hand).
TEST(CloseAlongBox, PathsRunClockwiseFromPToQ)
{
    struct Case {
        const char *what;
        double p[3], q[3];
        int pieces;
        double area;
    };
    const Case cases[] = {
        {"same side, q ahead", {2, -0.5, 0}, {2, 0.5, 0}, 1, 0.0},
        {"same side, q behind: all the way round", {2, 0.5, 0}, {2, -0.5, 0}, 5, 6.0},
        {"left to top", {2, 0, 0}, {3, 1, 0}, 2, 0.5},
        {"bottom to right", {4, -1, 0}, {5, 0, 0}, 4, 5.5},
        {"bottom, q behind", {3, -1, 0}, {4, -1, 0}, 5, 6.0},
        {"right to left along the bottom", {5, 0, 0}, {2, 0.5, 0}, 3, 3.75},
        {"ends that meet", {3, 1, 0}, {3, 1, 0}, 0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const double pts[2][3] = {{c.p[0], c.p[1], 0}, {c.q[0], c.q[1], 0}};
        CCO_LIST pieces{};
        ASSERT_EQ(gcc__CCOCloseAlongBox(0, pts, 2, kBox, kTol, &pieces), 0);
        ASSERT_EQ(pieces.count, c.pieces);
        std::vector<std::array<double, 2>> poly = {{c.p[0], c.p[1]}, {c.q[0], c.q[1]}};
        for (int i = 0; i < pieces.count; ++i) {
            const CCO &piece = pieces.ccos[i];
            EXPECT_EQ(piece.owner, 0u);
            ASSERT_EQ(piece.count, 1);
            const CCO_CELL &cell = piece.cells[0];
            EXPECT_EQ(cell.curve, 0u);
            EXPECT_EQ(cell.edge_curve, 0u);
            EXPECT_EQ(cell.sense, 1);
            EXPECT_EQ(cell.cec_sense, 1);
            const double *to = i == 0 ? c.p : pieces.ccos[i - 1].start;
            EXPECT_NEAR(cell.end[0], to[0], 1e-15);
            EXPECT_NEAR(cell.end[1], to[1], 1e-15);
            // On the box: u or v on a side, the whole piece along it.
            const bool vertical = cell.start[0] == cell.end[0] && (cell.start[0] == 2.0 || cell.start[0] == 5.0);
            const bool horizontal = cell.start[1] == cell.end[1] && std::fabs(cell.start[1]) == 1.0;
            EXPECT_TRUE(vertical || horizontal) << i;
        }
        if (pieces.count > 0) {
            const CCO_CELL &last = pieces.ccos[pieces.count - 1].cells[0];
            EXPECT_NEAR(last.start[0], c.q[0], 1e-15);
            EXPECT_NEAR(last.start[1], c.q[1], 1e-15);
            for (int i = pieces.count - 1; i > 0; --i)
                poly.push_back({pieces.ccos[i].cells[0].end[0], pieces.ccos[i].cells[0].end[1]});
        }
        EXPECT_NEAR(mth_PolygonArea(static_cast<int>(poly.size()), 2, &poly[0][0]), c.area, 1e-12);
        gcc__CCOListFree(0, &pieces);
    }
}

TEST(CloseAlongBox, PairsAndAnUnpairedEnd)
{
    // Two pairs give the pieces of both, in order.
    const double pts[4][3] = {{2, 0.5, 0}, {2, 0.8, 0}, {5, 0.5, 0}, {5, 0.2, 0}};
    CCO_LIST pieces{};
    ASSERT_EQ(gcc__CCOCloseAlongBox(0, pts, 4, kBox, kTol, &pieces), 0);
    ASSERT_EQ(pieces.count, 2);
    EXPECT_EQ(pieces.ccos[0].start[1], 0.8);
    EXPECT_EQ(pieces.ccos[1].start[1], 0.2);
    gcc__CCOListFree(0, &pieces);
    // An end without its partner would leave a loop open.
    EXPECT_EQ(gcc__CCOCloseAlongBox(0, pts, 3, kBox, kTol, &pieces), GCC_CCO_INTERNAL_DISCONT);
    EXPECT_EQ(pieces.count, 0);
}

class CloseBox : public LoopsModel {
protected:
    void TearDown() override
    {
        gcc__CCOListFree(0, &list_);
        LoopsModel::TearDown();
    }
    // The ends in the order gcc__CCOCollectEnds gives.
    std::vector<std::array<double, 2>> Ends()
    {
        std::vector<double> raw(6 * static_cast<size_t>(list_.count), 1e300);
        auto *pts = reinterpret_cast<double(*)[3]>(raw.data());
        EXPECT_EQ(gcc__CCOCollectEnds(0, kBox, &list_, kTol, pts), 0);
        std::vector<std::array<double, 2>> out;
        for (int i = 0; i < 2 * list_.count; ++i)
            out.push_back({pts[i][0], pts[i][1]});
        return out;
    }
    CCO_LIST list_{};
};

TEST_F(CloseBox, EndsGoClockwiseFromTheLowerLeftCorner)
{
    using Pts = std::vector<std::array<double, 2>>;
    // Two chains across the box: the order stands, from (u0, v0) up the left side, along
    // the top, down the right side and back along the bottom.
    Add(&list_, ChainOf({ParmLine(2, -0.5, 5, -0.5)}));
    Add(&list_, ChainOf({ParmLine(5, 0.5, 3, 1)}));
    Add(&list_, ChainOf({ParmLine(4, -1, 2, 0.5)}));
    EXPECT_EQ(Ends(), (Pts{{2, -0.5}, {2, 0.5}, {3, 1}, {5, 0.5}, {5, -0.5}, {4, -1}}));
    gcc__CCOListFree(0, &list_);

    // Two arches on the bottom side: the first two ends are one chain's, none of the
    // rotation rules applies (not straight, no chain from side to side, the first is a
    // start), so the pairs are the arches' own ends.
    Add(&list_, ChainOf({Arch(3.5, 2.5, -1, 0.4)}));
    Add(&list_, ChainOf({Arch(4.5, 4.0, -1, 0.2)}));
    EXPECT_EQ(Ends(), (Pts{{4.5, -1}, {4.0, -1}, {3.5, -1}, {2.5, -1}}));
    gcc__CCOListFree(0, &list_);

    // Rule c: the first end is its chain's end, so the order turns by one.
    Add(&list_, ChainOf({Arch(2.5, 3.5, -1, 0.4)}));
    EXPECT_EQ(Ends(), (Pts{{2.5, -1}, {3.5, -1}}));
    gcc__CCOListFree(0, &list_);

    // Rule b: a straight chain whose ends agree in u.
    Add(&list_, ChainOf({ParmLine(3, -1, 3, 1)}));
    EXPECT_EQ(Ends(), (Pts{{3, -1}, {3, 1}}));
    gcc__CCOListFree(0, &list_);

    // Rule a: a chain from the side u = u0 to the side u = u1.
    Add(&list_, ChainOf({ParmLine(5, 0, 2, 0)}));
    EXPECT_EQ(Ends(), (Pts{{5, 0}, {2, 0}}));
}

TEST_F(CloseBox, EndsOffTheBoxAreRefused)
{
    double pts[2][3];
    EXPECT_EQ(gcc__CCOCollectEnds(0, kBox, &list_, kTol, pts), GCC_EMPTY_CCO);
    Add(&list_, ChainOf({ParmLine(3, -1, 3.5, 0)}));
    EXPECT_EQ(gcc__CCOCollectEnds(0, kBox, &list_, kTol, pts), GCC_CCO_INTERNAL_DISCONT);
}

TEST_F(CloseBox, ChainsSortByTheirEnds)
{
    struct Case {
        const char *what;
        std::vector<std::array<double, 2>> corners; // an open polyline
        int to;                                      // 0 crossing, 1 loops, 2 stray
    };
    const Case cases[] = {
        {"side to side", {{2, 0}, {3, 0.5}, {5, 0}}, 0},
        {"a closed loop inside", {{3, 0}, {4, 0}, {4, 0.5}, {3, 0}}, 1},
        {"a closed loop through a corner", {{2, -1}, {3, 0}, {2, 0}, {2, -1}}, 1},
        {"one end inside", {{2, 0}, {3, 0.5}}, 2},
        {"an open chain inside", {{3, 0}, {4, 0}}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<db_ptr> lines;
        for (size_t i = 0; i + 1 < c.corners.size(); ++i)
            lines.push_back(ParmLine(c.corners[i][0], c.corners[i][1], c.corners[i + 1][0], c.corners[i + 1][1]));
        Add(&list_, ChainOf(lines));
        CCO_LIST out[3] = {};
        ASSERT_EQ(gcc__CCOListClassifyBounds(0, kBox, &list_, kTol, &out[0], &out[1], &out[2]), 0);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(out[k].count, k == c.to ? 1 : 0) << k;
        for (CCO_LIST &l : out)
            gcc__CCOListFree(0, &l);
        gcc__CCOListFree(0, &list_);
    }
    // An end 2 tol outside the box.
    Add(&list_, ChainOf({ParmLine(2 - 2 * kTol, 0, 5, 0)}));
    CCO_LIST out[3] = {};
    EXPECT_EQ(gcc__CCOListClassifyBounds(0, kBox, &list_, kTol, &out[0], &out[1], &out[2]), GCC_PARM_OUT_OF_BOUNDS);
    EXPECT_EQ(gdx_curve_test::LastSeverity(), MPM_ERROR);
    for (CCO_LIST &l : out)
        gcc__CCOListFree(0, &l);
}

// Cells on the sides of a sphere's box (u in [0, 2 pi] closed, v in [-pi/2, pi/2] with
// poles at both ends): seam sides u = 0 and u = 2 pi, pole sides v = -pi/2 and v = pi/2.
class SeamPole : public CloseBox {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CloseBox::SetUp());
        auto *rec = AnalyticRecord<gdx_sphere>(GDX_SPHERE);
        rec->radius = 2.0;
        sphere_ = Store(rec);
    }
    db_ptr sphere_ = 0;
};

TEST_F(SeamPole, CellsOnSeamsAndPoles)
{
    int poles = 0;
    ASSERT_EQ(gdx_GetSurfacePoles(0, sphere_, &poles), 0);
    ASSERT_EQ(poles, GDX_POLE_V0 | GDX_POLE_V1);
    const double T = MTH_TWO_PI, H = MTH_HALF_PI;
    struct Case {
        const char *what;
        db_ptr curve;
        int side, seam, pole, full;
    };
    const Case cases[] = {
        {"whole seam u = 0", ParmLine(0, -H, 0, H), 1, 1, 0, 1},
        {"part of the seam u = 2 pi", ParmLine(T, 0.5, T, -0.2), 3, 1, 0, 0},
        {"part of the pole v = -pi/2", ParmLine(1, -H, 2, -H), 4, 0, 1, 0},
        {"whole pole v = pi/2", ParmLine(T, H, 0, H), 2, 0, 1, 1},
        {"an arch with its ends on the pole", Arch(1, 2, H, -0.3), 2, 0, 0, 0},
        {"inside", ParmLine(1, 0, 2, 0.5), 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CCO chain = ChainOf({c.curve});
        int side = -1, seam = -1, pole = -1, full = -1;
        ASSERT_EQ(gcc__CellSeamPoleTest(0, &chain.cells[0], sphere_, kTol, &side, &seam, &pole, &full), 0);
        EXPECT_EQ(side, c.side);
        EXPECT_EQ(seam, c.seam);
        EXPECT_EQ(pole, c.pole);
        EXPECT_EQ(full, c.full);
        gcc__CCOFree(nullptr, &chain);
    }
}

TEST_F(SeamPole, OptionsSelectTheCellsDropped)
{
    const double T = MTH_TWO_PI, H = MTH_HALF_PI;
    // A lune from pole to pole: meridian down, part of the south pole, meridian up, part
    // of the north pole; then cells of the whole seam and the whole pole closing a second
    // path (the kinds that the options tell apart).
    CCO chain = ChainOf({ParmLine(1, H, 1, -H), ParmLine(1, -H, 2, -H), ParmLine(2, -H, 2, H), ParmLine(2, H, T, H),
                         ParmLine(T, H, T, -H), ParmLine(T, -H, 0, -H)});
    // Cell kinds: 0 inside, 1 pole partial, 0, 1 pole partial, 2 seam full, 3 pole full.
    struct Case {
        int option;
        std::vector<int> kept; // cell indices; empty: unchanged
    };
    const Case cases[] = {
        {GCC_DROP_SEAM_FULL, {0, 1, 2, 3, 5}},
        {GCC_DROP_POLE_FULL, {0, 1, 2, 3, 4}},
        {GCC_DROP_SEAM_POLE_FULL, {0, 1, 2, 3}},
        {GCC_DROP_SEAM_POLE_PARTIAL, {0, 2, 4, 5}},
        {GCC_DROP_SEAM_PARTIAL, {}},
        {GCC_DROP_POLE_PARTIAL, {0, 2, 4, 5}},
        {3, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        CCO out{};
        int reduced = -1;
        ASSERT_EQ(gcc__CCORemoveSeamPoleCells(c.option, &chain, sphere_, kTol, &out, &reduced), 0);
        EXPECT_EQ(reduced, c.kept.empty() ? 0 : 1);
        ASSERT_EQ(out.count, static_cast<int>(c.kept.size()));
        for (int i = 0; i < out.count; ++i)
            EXPECT_EQ(out.cells[i].curve, chain.cells[c.kept[i]].curve);
        gcc__CCOFree(nullptr, &out);
    }
    // A chain of nothing but dropped cells stays whole; refusals.
    CCO poles = ChainOf({ParmLine(1, -H, 2, -H)});
    CCO out{};
    int reduced = -1;
    EXPECT_EQ(gcc__CCORemoveSeamPoleCells(GCC_DROP_POLE_PARTIAL, &poles, sphere_, kTol, &out, &reduced), 0);
    EXPECT_EQ(reduced, 0);
    EXPECT_EQ(out.count, 0);
    EXPECT_EQ(gcc__CCORemoveSeamPoleCells(64, &poles, sphere_, kTol, &out, &reduced), GCC_INVALID_OPTION);
    CCO empty{};
    EXPECT_EQ(gcc__CCORemoveSeamPoleCells(1, &empty, sphere_, kTol, &out, &reduced), GCC_EMPTY_CCO);
    gcc__CCOFree(nullptr, &poles);
    gcc__CCOFree(nullptr, &chain);
}

TEST_F(SeamPole, ListWithoutPoleCellsIsRejoined)
{
    const double H = MTH_HALF_PI;
    // The lune, its pole cells dropped: two meridians that no longer meet; a closed loop
    // inside is passed on unchanged.
    Add(&list_, ChainOf({ParmLine(1, H, 1, -H), ParmLine(1, -H, 2, -H), ParmLine(2, -H, 2, H), ParmLine(2, H, 1, H)}));
    Add(&list_, Polygon({{3, 0}, {4, 0}, {4, 0.5}}));
    CCO_LIST out{};
    int changed = -1;
    ASSERT_EQ(gcc__CCOListRemoveSeamPole(GCC_DROP_POLE_PARTIAL, &list_, sphere_, kTol, &out, &changed), 0);
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(out.count, 3);
    int meridians = 0, loops = 0;
    for (int i = 0; i < out.count; ++i) {
        const CCO &c = out.ccos[i];
        if (c.count == 1 && c.start[0] == c.end[0] && std::fabs(c.start[1]) == H && c.start[1] == -c.end[1])
            ++meridians;
        if (c.count == 3)
            ++loops;
    }
    EXPECT_EQ(meridians, 2);
    EXPECT_EQ(loops, 1);
    gcc__CCOListFree(0, &out);
    // Nothing to drop: unchanged, in order.
    gcc__CCOListFree(0, &list_);
    Add(&list_, Polygon({{3, 0}, {4, 0}, {4, 0.5}}));
    ASSERT_EQ(gcc__CCOListRemoveSeamPole(GCC_DROP_POLE_PARTIAL, &list_, sphere_, kTol, &out, &changed), 0);
    EXPECT_EQ(changed, 0);
    ASSERT_EQ(out.count, 1);
    EXPECT_EQ(out.ccos[0].count, 3);
    gcc__CCOListFree(0, &out);
    EXPECT_EQ(gcc__CCOListRemoveSeamPole(0x40, &list_, sphere_, kTol, &out, &changed), GCC_INVALID_OPTION);
    CCO_LIST none{};
    EXPECT_EQ(gcc__CCOListRemoveSeamPole(GCC_DROP_POLE_PARTIAL, &none, sphere_, kTol, &out, &changed), GCC_EMPTY_CCO);
}

} // namespace
