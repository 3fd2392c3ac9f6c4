// Curve-chain primitives on hand-made cells: end matching, reversal, cell copies, joins,
// splits at breaks, running order and list deletion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "gcc.h"
#include "gdx_model_support.h"
#include "topology_private.h"

namespace {

// Exercises the chain operations on cells whose end points are written by hand and whose curve
// handles are mere tags, with no curve behind them. A tag travels with its cell, so the tests read
// the resulting order straight from the curve fields, while At and ExpectRunning judge end points
// and joints. Tests on single chains build them with Chain and free them themselves. Tests on
// lists fill the fixture's list_ through Add, and TearDown frees it.
struct P {
    double x, y;
};

// A cell from a to b, tagged by its curve handle.
CCO_CELL Cell(P a, P b, db_ptr tag)
{
    // Zeroing the cell also sets the third coordinate of both ends, which At requires to be
    // exactly 0.
    CCO_CELL c{};
    c.start[0] = a.x, c.start[1] = a.y;
    c.end[0] = b.x, c.end[1] = b.y;
    c.curve = tag;
    c.edge_curve = tag + 100;
    c.sense = 1;
    c.cec_sense = 1;
    return c;
}

// A chain through the points, cell i tagged first_tag + i.
CCO Chain(const std::vector<P> &pts, db_ptr first_tag = 1)
{
    std::vector<CCO_CELL> cells;
    // Writing i + 1 < size avoids size - 1, which would wrap round for an empty list because size
    // is unsigned. Four points give three cells.
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        cells.push_back(Cell(pts[i], pts[i + 1], first_tag + static_cast<db_ptr>(i)));
    CCO c{};
    // The 7 becomes the chain's owner. The chain outlives the local vector, so it has to hold its
    // own copy of the cells, and the caller frees it with gcc__CCOFree.
    EXPECT_EQ(gcc__CCOFromCells(0, 7, static_cast<int>(cells.size()), cells.data(), &c), 0);
    return c;
}

bool At(const double *p, P q) { return std::fabs(p[0] - q.x) < 1e-12 && std::fabs(p[1] - q.y) < 1e-12 && p[2] == 0.0; }

// Every cell's end meets the next cell's start, and the chain's ends are its cells' ends.
void ExpectRunning(const CCO &c)
{
    // Guards the reads of cells[0] and cells[count - 1] below.
    ASSERT_GT(c.count, 0);
    for (int i = 0; i + 1 < c.count; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(c.cells[i].end[k], c.cells[i + 1].start[k], 1e-12) << "joint " << i;
    // The chain's own ends repeat those of its first and last cell, so they must agree exactly,
    // while joints between two cells are allowed a tolerance.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(c.start[k], c.cells[0].start[k]);
        EXPECT_EQ(c.end[k], c.cells[c.count - 1].end[k]);
    }
}

class ChainPrimitives : public gdx_model_test::GdxLibrary<> {
protected:
    ChainPrimitives() : GdxLibrary("gcc_chain_test") {}
};

TEST_F(ChainPrimitives, EndMatchTakesTheFirstPairThatMeets)
{
    CCO a = Chain({{0, 0}, {1, 0}});
    struct Row {
        std::vector<P> b;
        int expected;
    } rows[] = {
        {{{1, 0}, {2, 0}}, GCC_END_START},   {{{2, 0}, {1, 0}}, GCC_END_END},
        {{{0, 0}, {0, 1}}, GCC_START_START}, {{{0, 1}, {0, 0}}, GCC_START_END},
        {{{5, 5}, {6, 6}}, GCC_NO_MATCH},
        // Meeting at both ends: end with start wins.
        {{{1, 0}, {0.5, 1}, {0, 0}}, GCC_END_START},
    };
    // In the result names the first word is the end of a, the second that of b: GCC_START_END
    // means that a's start (0, 0) meets b's end.
    for (auto &r : rows) {
        CCO b = Chain(r.b);
        EXPECT_EQ(gcc__CellEndMatch(0, 1e-9, &a, &b), r.expected);
        gcc__CCOFree(nullptr, &b);
    }
    // The gap of 1e-4 lies between the two tolerances, so the first call matches and the second
    // does not.
    CCO near = Chain({{1 + 1e-4, 0}, {2, 0}});
    EXPECT_EQ(gcc__CellEndMatch(0, 1e-3, &a, &near), GCC_END_START);
    EXPECT_EQ(gcc__CellEndMatch(0, 1e-5, &a, &near), GCC_NO_MATCH);
    gcc__CCOFree(nullptr, &near);
    gcc__CCOFree(nullptr, &a);
}

TEST_F(ChainPrimitives, ReverseFlipsOrderEndsAndSenses)
{
    // One cell has no partner to swap with, and of three cells the middle one keeps its place;
    // both must still have their ends and sense flipped.
    for (int n : {1, 2, 3}) {
        std::vector<P> pts;
        for (int i = 0; i <= n; ++i)
            pts.push_back({static_cast<double>(i), static_cast<double>(i * i)});
        CCO c = Chain(pts);
        ASSERT_EQ(gcc__CCOReverse(0, &c), 0);
        ASSERT_EQ(c.count, n);
        EXPECT_TRUE(At(c.start, pts[n]));
        EXPECT_TRUE(At(c.end, pts[0]));
        for (int i = 0; i < n; ++i) {
            // With n = 3 the tags 1, 2, 3 become 3, 2, 1, so cell i carries n - i.
            EXPECT_EQ(c.cells[i].curve, static_cast<db_ptr>(n - i)) << n;
            EXPECT_EQ(c.cells[i].sense, 0);
            // Reversal changes sense alone; cec_sense keeps its value.
            EXPECT_EQ(c.cells[i].cec_sense, 1);
            EXPECT_TRUE(At(c.cells[i].start, pts[n - i]));
        }
        ExpectRunning(c);
        ASSERT_EQ(gcc__CCOReverse(0, &c), 0);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(c.cells[i].sense, 1);
        EXPECT_TRUE(At(c.start, pts[0]));
        gcc__CCOFree(nullptr, &c);
    }
}

TEST_F(ChainPrimitives, CopyCellsAppendsPrependsAndCopies)
{
    struct Row {
        int option;
        bool empty_to;
        std::vector<db_ptr> tags;
    } rows[] = {
        {GCC_CELLS_APPEND, false, {1, 2, 11}},
        {GCC_CELLS_PREPEND, false, {11, 1, 2}},
        {GCC_CELLS_COPY, false, {11}},
        {GCC_CELLS_APPEND, true, {11}},
        {GCC_CELLS_PREPEND, true, {11}},
    };
    for (auto &r : rows) {
        CCO to = r.empty_to ? CCO{} : Chain({{0, 0}, {1, 0}, {2, 0}}, 1);
        CCO from = Chain({{5, 0}, {6, 0}}, 11);
        from.owner = 9;
        // Option 4 does not look at the old cells: the caller frees them.
        CCO_CELL *old = r.option == GCC_CELLS_COPY ? to.cells : nullptr;
        ASSERT_EQ(gcc__CCOCopyCells(r.option, &from, &to), 0);
        // After a copy, to.cells points to the new cells, so the saved pointer is what still
        // reaches the old array. For the other options old is null and free does nothing.
        std::free(old);
        ASSERT_EQ(to.count, static_cast<int>(r.tags.size()));
        for (int i = 0; i < to.count; ++i)
            EXPECT_EQ(to.cells[i].curve, r.tags[i]) << r.option;
        // The target takes over the source's owner, even when it had cells and the owner 7 before.
        EXPECT_EQ(to.owner, 9u);
        EXPECT_EQ(to.start[0], to.cells[0].start[0]);
        EXPECT_EQ(to.end[0], to.cells[to.count - 1].end[0]);
        // Deep: the source's cells are its own.
        from.cells[0].curve = 99;
        for (int i = 0; i < to.count; ++i)
            EXPECT_NE(to.cells[i].curve, 99u);
        gcc__CCOFree(nullptr, &to);
        gcc__CCOFree(nullptr, &from);
    }
    CCO a = Chain({{0, 0}, {1, 0}}), b = Chain({{1, 0}, {2, 0}});
    // An unknown option must leave the target's cells alone, and appending an empty chain succeeds
    // without changing anything.
    EXPECT_EQ(gcc__CCOCopyCells(3, &a, &b), GCC_INVALID_OPTION);
    EXPECT_EQ(b.count, 1);
    CCO empty{};
    EXPECT_EQ(gcc__CCOCopyCells(GCC_CELLS_APPEND, &empty, &b), 0);
    EXPECT_EQ(b.count, 1);
    gcc__CCOFree(nullptr, &a);
    gcc__CCOFree(nullptr, &b);
}

class ChainLists : public ChainPrimitives {
protected:
    void TearDown() override
    {
        gcc__CCOListFree(0, &list_);
        ChainPrimitives::TearDown();
    }
    void Add(const std::vector<P> &pts, db_ptr tag)
    {
        CCO c = Chain(pts, tag);
        ASSERT_EQ(gcc__CCOListAppendCCO(0, 5, &c, &list_), 0);
        // Freeing the local chain at once is possible only because the list keeps its own copy of
        // the cells.
        gcc__CCOFree(nullptr, &c);
    }
    CCO_LIST list_{};
};

TEST_F(ChainLists, JoinCollectsOutOfOrderChainsOverSeveralPasses)
{
    // A, C, B with A-B and B-C meeting: the first pass takes B, the second C.
    Add({{0, 0}, {1, 0}}, 1);  // A
    Add({{2, 0}, {3, 0}}, 3);  // C
    Add({{1, 0}, {2, 0}}, 2);  // B
    ASSERT_EQ(gcc__CCOListJoin(0, &list_, 1e-9), 0);
    ASSERT_EQ(list_.count, 1);
    const CCO &c = list_.ccos[0];
    ASSERT_EQ(c.count, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c.cells[i].curve, static_cast<db_ptr>(i + 1));
    ExpectRunning(c);
    EXPECT_EQ(list_.owner, 5u);
}

TEST_F(ChainLists, JoinReversesAChainThatMeetsEndToEnd)
{
    Add({{0, 0}, {1, 0}}, 1);
    Add({{2, 0}, {1, 0}}, 2); // its end meets chain 0's end
    Add({{-1, 0}, {0, 0}}, 3); // its end meets chain 0's start: prepended as it is
    ASSERT_EQ(gcc__CCOListJoin(0, &list_, 1e-9), 0);
    ASSERT_EQ(list_.count, 1);
    const CCO &c = list_.ccos[0];
    // The first chain is the seed and keeps its direction. Chain 2 is turned to run from (1, 0) to
    // (2, 0) and appended, chain 3 goes in front, and the tags read 3, 1, 2.
    ASSERT_EQ(c.count, 3);
    EXPECT_EQ(c.cells[0].curve, 3u);
    EXPECT_EQ(c.cells[0].sense, 1);
    EXPECT_EQ(c.cells[2].curve, 2u);
    EXPECT_EQ(c.cells[2].sense, 0);
    ExpectRunning(c);
    EXPECT_TRUE(At(c.start, {-1, 0}));
    EXPECT_TRUE(At(c.end, {2, 0}));
}

TEST_F(ChainLists, ClosedLoopsSharingAVertexStayApart)
{
    // Both loops start and end at (0, 0), so their ends do match; they must stay apart because
    // each is already closed.
    Add({{0, 0}, {1, 0}, {1, 1}, {0, 0}}, 1);
    Add({{0, 0}, {-1, 0}, {-1, -1}, {0, 0}}, 10);
    Add({{5, 5}, {6, 5}}, 20);
    ASSERT_EQ(gcc__CCOListJoin(0, &list_, 1e-9), 0);
    ASSERT_EQ(list_.count, 3);
    for (int i = 0; i < 3; ++i)
        ExpectRunning(list_.ccos[i]);
    EXPECT_EQ(list_.ccos[0].count, 3);
    EXPECT_EQ(list_.ccos[1].count, 3);
}

TEST_F(ChainLists, SplitFormAndOrderRestoreContinuity)
{
    // Cells of a square stored out of order: split gives runs, which join into one loop.
    std::vector<CCO_CELL> cells = {Cell({1, 1}, {0, 1}, 3), Cell({0, 1}, {0, 0}, 4), Cell({1, 0}, {1, 1}, 2),
                                   Cell({0, 0}, {1, 0}, 1)};
    CCO c{};
    ASSERT_EQ(gcc__CCOFromCells(0, 8, 4, cells.data(), &c), 0);
    CCO_LIST runs{};
    ASSERT_EQ(gcc__CCOSplitAtDiscont(0, 4, 1e-9, &c, &runs), 0);
    // Only neighbours in stored order are compared. Tag 3 ends at (0, 1) where tag 4 starts, but 4
    // to 2 and 2 to 1 are breaks. Tag 1 does end where tag 2 starts, yet the split does not look
    // for that.
    ASSERT_EQ(runs.count, 3); // {3, 4}, {2}, {1}
    EXPECT_EQ(runs.ccos[0].count, 2);
    EXPECT_EQ(runs.owner, 4u);
    EXPECT_EQ(runs.ccos[1].owner, 8u);
    gcc__CCOListFree(0, &runs);

    int closed = 0;
    // Works in place: c, left whole by the split, has its cells put in running order and keeps its
    // owner.
    ASSERT_EQ(gcc__CCOClosedSenseOrder(0, &c, 1e-9, &closed), 0);
    EXPECT_EQ(closed, 1);
    ASSERT_EQ(c.count, 4);
    ExpectRunning(c);
    EXPECT_TRUE(At(c.start, {c.end[0], c.end[1]}));
    EXPECT_EQ(c.owner, 8u);

    // An open chain with a gap is reported open.
    CCO open = Chain({{0, 0}, {1, 0}, {1, 1}});
    // Cell 0 ends at (1, 0) and cell 1 now starts at (1.5, 0), far beyond the tolerance.
    open.cells[1].start[0] = 1.5;
    ASSERT_EQ(gcc__CCOClosedSenseOrder(0, &open, 1e-9, &closed), 0);
    EXPECT_EQ(closed, 0);

    CCO empty{};
    EXPECT_EQ(gcc__CCOSplitAtDiscont(0, 0, 1e-9, &empty, &runs), GCC_EMPTY_CCO);
    gcc__CCOFree(nullptr, &open);
    gcc__CCOFree(nullptr, &c);

    // The list form: a broken chain and its missing piece become one chain.
    Add({{0, 0}, {1, 0}, {3, 0}, {4, 0}}, 1); // breaks between (1, 0) and (3, 0)
    list_.ccos[0].cells[1].start[0] = 2;       // cell 1 now runs (2, 0) - (3, 0)
    Add({{1, 0}, {2, 0}}, 9);
    // The first chain falls into the runs 0 to 1 and 2 to 4, and the added piece from 1 to 2
    // closes the gap, giving 3 + 1 = 4 cells.
    ASSERT_EQ(gcc__CCOListFormContCCO(0, &list_, 1e-9), 0);
    ASSERT_EQ(list_.count, 1);
    EXPECT_EQ(list_.ccos[0].count, 4);
    ExpectRunning(list_.ccos[0]);
    EXPECT_EQ(list_.owner, 5u);
}

TEST_F(ChainLists, DeleteAndConcatKeepTheOtherChains)
{
    // An empty list has no valid index, not even 0.
    EXPECT_EQ(gcc__CCOListDeleteCCO(0, &list_, 0), GCC_INVALID_CCOLIST_INDEX);
    Add({{0, 0}, {1, 0}}, 1);
    Add({{1, 0}, {2, 0}, {3, 0}}, 2);
    Add({{3, 0}, {4, 0}}, 4);
    CCO all{};
    ASSERT_EQ(gcc__CCOListConcat(0, &list_, &all), 0);
    // The cells are taken in list order, 1 + 2 + 1, into a separate chain; the list keeps its
    // three chains for the deletions below.
    ASSERT_EQ(all.count, 4);
    EXPECT_TRUE(At(all.start, {0, 0}));
    EXPECT_TRUE(At(all.end, {4, 0}));
    gcc__CCOFree(nullptr, &all);
    for (int bad : {-1, 3})
        EXPECT_EQ(gcc__CCOListDeleteCCO(0, &list_, bad), GCC_INVALID_CCOLIST_INDEX);
    ASSERT_EQ(gcc__CCOListDeleteCCO(0, &list_, 1), 0);
    ASSERT_EQ(list_.count, 2);
    // Later chains move down to fill the hole: tag 4 goes from index 2 to index 1. That is also
    // why index 0 can be deleted twice below.
    EXPECT_EQ(list_.ccos[1].cells[0].curve, 4u);
    ASSERT_EQ(gcc__CCOListDeleteCCO(0, &list_, 0), 0);
    ASSERT_EQ(gcc__CCOListDeleteCCO(0, &list_, 0), 0);
    EXPECT_EQ(list_.count, 0);
    // Deleting the last chain also resets the array pointer, and the emptied list can be appended
    // to again.
    EXPECT_EQ(list_.ccos, nullptr);
    // An empty chain is kept as one.
    CCO empty{};
    empty.owner = 3;
    ASSERT_EQ(gcc__CCOListAppendCCO(0, 6, &empty, &list_), 0);
    ASSERT_EQ(list_.count, 1);
    EXPECT_EQ(list_.ccos[0].count, 0);
    EXPECT_EQ(list_.owner, 6u);
    ASSERT_EQ(gcc__CCOListFree(0, &list_), 0);
    EXPECT_EQ(list_.count, 0);
    EXPECT_EQ(list_.owner, 0u);
}

} // namespace
