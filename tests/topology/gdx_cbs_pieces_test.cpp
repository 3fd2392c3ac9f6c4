// Curve-bounded pieces from closed parameter loops: loops nested and grouped under their
// outer loops and oriented, closing pieces given curves and edge curves, the parameter
// gaps of loops, and the new curve-bounded surfaces of a surface whose loops needed
// closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "gcr.h"
#include "gdx.h"
#include "mda_lock.h"
#include "mth.h"
#include "topology_loops_support.h"

namespace {

using topology_test::ExpectClosedLoop;
using topology_test::LoopsModel;
using topology_test::SampledArea;

constexpr double T = MTH_TWO_PI, H = MTH_HALF_PI;

class Pieces : public LoopsModel {
protected:
    void TearDown() override
    {
        gcc__CCOListFree(0, &list_);
        LoopsModel::TearDown();
    }
    CCO Square(double u, double v, double side, bool ccw = true)
    {
        if (ccw)
            return Polygon({{u, v}, {u + side, v}, {u + side, v + side}, {u, v + side}});
        return Polygon({{u, v}, {u, v + side}, {u + side, v + side}, {u + side, v}});
    }
    // A loop of edge curves on the surface, one per parameter curve, all of sense 1.
    db_ptr LoopOf(db_ptr surface, const std::vector<db_ptr> &curves)
    {
        std::vector<db_ptr> edges;
        for (db_ptr c : curves) {
            db_ptr ec = 0;
            EXPECT_EQ(gcr_EdgeCurve2(0, 0, 0, 1, &surface, 1, &c, 0, model_, &ec), 0);
            edges.push_back(ec);
        }
        return Loop(edges, std::vector<int>(edges.size(), 1));
    }
    std::vector<db_ptr> SquareLines(double u, double v, double side, bool ccw = true)
    {
        std::vector<std::array<double, 2>> c = {{u, v}, {u + side, v}, {u + side, v + side}, {u, v + side}};
        if (!ccw)
            std::swap(c[1], c[3]);
        std::vector<db_ptr> lines;
        for (int i = 0; i < 4; ++i)
            lines.push_back(ParmLine(c[i][0], c[i][1], c[(i + 1) % 4][0], c[(i + 1) % 4][1]));
        return lines;
    }
    db_ptr Cbs(db_ptr surface, const std::vector<db_ptr> &loops, int implicit_outer = 0)
    {
        db_ptr cbs = 0;
        EXPECT_EQ(gcr_CurveBoundedSurf2(0, 0, surface, implicit_outer, implicit_outer ? 0 : 1,
                                        static_cast<int>(loops.size()), loops.data(), model_, &cbs),
                  0);
        return cbs;
    }
    db_ptr Cylinder()
    {
        auto *rec = AnalyticRecord<gdx_cylinder>(GDX_CYLINDER);
        rec->radius = 1.0;
        rec->top_parm = 2.0;
        return Store(rec); // [0, 2 pi] x [0, 2], closed in u
    }
    CCO_LIST list_{};
};

// Three levels of nesting listed innermost first, and a loop outside them all: the
// island inside the hole is an outer loop of its own, never a member of two groups.
TEST_F(Pieces, NestedLoopsGroupUnderTheirOuterLoops)
{
    Add(&list_, Square(0.3, 0.3, 0.2));         // 0: island, in the hole
    Add(&list_, Square(0.2, 0.2, 0.5, false));  // 1: hole, clockwise already
    Add(&list_, Square(0.92, 0.92, 0.05));      // 2: apart
    Add(&list_, Square(0.1, 0.1, 0.8, false));  // 3: outer, given clockwise
    std::vector<int> table(2 * 4 + 1, -1);
    ASSERT_EQ(gcc__CCOListNestLoops(0, &list_, table.data()), 0);
    EXPECT_EQ(table, (std::vector<int>{3, 1, 0, 2, 3, 1, 1, 2, -1}));

    CCO_LIST *groups = nullptr;
    int count = 0;
    ASSERT_EQ(gcc__CCOListGroupLoops(0, &list_, &groups, &count), 0);
    ASSERT_EQ(count, 3);
    // Outer loops counter-clockwise, holes clockwise, by the sampled signed area.
    const std::vector<std::vector<double>> areas = {{0.04}, {0.64, -0.25}, {0.0025}};
    for (int g = 0; g < count; ++g) {
        ASSERT_EQ(groups[g].count, static_cast<int>(areas[g].size())) << g;
        for (int k = 0; k < groups[g].count; ++k) {
            ExpectClosedLoop(groups[g].ccos[k]);
            EXPECT_NEAR(SampledArea(groups[g].ccos[k]), areas[g][k], 1e-12) << g << ", " << k;
        }
        gcc__CCOListFree(0, &groups[g]);
    }
    std::free(groups);
    // The input keeps its directions.
    EXPECT_LT(SampledArea(list_.ccos[3]), 0.0);
    CCO_LIST none{};
    EXPECT_EQ(gcc__CCOListGroupLoops(0, &none, &groups, &count), GCC_EMPTY_CCO);
    EXPECT_EQ(count, 0);
}

TEST_F(Pieces, OuterClockwiseAndHoleCounterClockwiseAreBothReversed)
{
    Add(&list_, Square(0.1, 0.1, 0.8, false));
    Add(&list_, Square(0.4, 0.4, 0.2, true));
    CCO_LIST *groups = nullptr;
    int count = 0;
    ASSERT_EQ(gcc__CCOListGroupLoops(0, &list_, &groups, &count), 0);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(groups[0].count, 2);
    EXPECT_NEAR(SampledArea(groups[0].ccos[0]), 0.64, 1e-12);
    EXPECT_NEAR(SampledArea(groups[0].ccos[1]), -0.04, 1e-12);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < groups[0].ccos[k].count; ++i)
            EXPECT_EQ(groups[0].ccos[k].cells[i].sense, 0);
    gcc__CCOListFree(0, &groups[0]);
    std::free(groups);
}

TEST_F(Pieces, LineCellsGetCurvesAndEdgeCurves)
{
    const db_ptr patch = FlatPatch(0, 1, 0, 1);
    chain_surf_ = patch;
    // A chain of two line cells and a chain of a parameter curve.
    const double a[3] = {0.2, 0.2, 0}, b[3] = {0.6, 0.2, 0}, c[3] = {0.6, 0.5, 0};
    CCO lines{}, second{};
    ASSERT_EQ(gcc__LineCell(0, a, b, &lines), 0);
    ASSERT_EQ(gcc__LineCell(0, b, c, &second), 0);
    ASSERT_EQ(gcc__CCOCopyCells(GCC_CELLS_APPEND, &second, &lines), 0);
    gcc__CCOFree(nullptr, &second);
    Add(&list_, lines);
    Add(&list_, ChainOf({ParmLine(0.6, 0.5, 0.2, 0.2)}));
    const db_ptr kept = list_.ccos[1].cells[0].edge_curve;

    // Without a surface a chain of line cells alone has no parent.
    EXPECT_EQ(gcc__CCOListFillMissingCurves(GCC_PARM_CHAIN, 0, &list_), GCC_NOPARENT);
    EXPECT_EQ(gcc__CCOListFillMissingCurves(3, patch, &list_), GCC_INVALID_OPTION);

    ASSERT_EQ(gcc__CCOListFillMissingCurves(GCC_PARM_CHAIN, patch, &list_), 0);
    EXPECT_EQ(list_.ccos[1].cells[0].edge_curve, kept);
    for (int i = 0; i < 2; ++i) {
        const CCO_CELL &cell = list_.ccos[0].cells[i];
        ASSERT_NE(cell.curve, 0u);
        ASSERT_NE(cell.edge_curve, 0u);
        EXPECT_EQ(mda_PtrModel(cell.curve), mda_PtrModel(patch));
        for (double t : {0.0, 0.5, 1.0}) {
            double p[1][3];
            ASSERT_EQ(gdx_EvalCurveDerivs(GDX_NORMALISED, cell.curve, t, 0, p), 0);
            EXPECT_NEAR(p[0][0], cell.start[0] + t * (cell.end[0] - cell.start[0]), 1e-15);
            EXPECT_NEAR(p[0][1], cell.start[1] + t * (cell.end[1] - cell.start[1]), 1e-15);
        }
        void *record = nullptr;
        mda_LockGuard lock;
        ASSERT_EQ(lock.Lock(0, cell.edge_curve, &record), 0);
        const auto *ec = static_cast<const gdx_edge_curve *>(record);
        EXPECT_EQ(ec->mod_curve, 0u);
        EXPECT_EQ(ec->mod_pref_flag, 0);
        ASSERT_EQ(ec->num_faces, 1);
        EXPECT_EQ(ec->faces[0].surf, patch);
        EXPECT_EQ(ec->faces[0].parm, cell.curve);
    }

    // Model-space cells, the surface taken from the first chain's first edge curve.
    gcc__CCOListFree(0, &list_);
    CCO mixed = ChainOf({ParmLine(0.6, 0.5, 0.2, 0.2)});
    ASSERT_EQ(gcc__LineCell(0, a, b, &lines), 0);
    ASSERT_EQ(gcc__CCOCopyCells(GCC_CELLS_APPEND, &lines, &mixed), 0);
    gcc__CCOFree(nullptr, &lines);
    Add(&list_, mixed);
    ASSERT_EQ(gcc__CCOListFillMissingCurves(GCC_MODEL_CHAIN, 0, &list_), 0);
    const CCO_CELL &cell = list_.ccos[0].cells[1];
    void *record = nullptr;
    mda_LockGuard lock;
    ASSERT_EQ(lock.Lock(0, cell.edge_curve, &record), 0);
    const auto *ec = static_cast<const gdx_edge_curve *>(record);
    EXPECT_EQ(ec->mod_curve, cell.curve);
    EXPECT_EQ(ec->mod_pref_flag, 1);
    ASSERT_EQ(ec->num_faces, 1);
    EXPECT_EQ(ec->faces[0].surf, patch);
    EXPECT_EQ(ec->faces[0].parm, 0u);
}

TEST_F(Pieces, LargestParameterGapOfTheLoops)
{
    const db_ptr patch = FlatPatch(0, 1, 0, 1);
    // A square whose last side stops 5e-4 short of the first corner, a gap that is open in
    // parameter space but closed within the model tolerance 1e-3 of the flat patch.
    std::vector<db_ptr> sides = SquareLines(0.3, 0.3, 0.3);
    sides[3] = ParmLine(0.3, 0.6, 0.3, 0.3005);
    const db_ptr loop = LoopOf(patch, sides);
    const db_ptr cbs = Cbs(patch, {loop});
    double gap = -1;
    int status = 0;
    ASSERT_EQ(gdx__CBSMaxParmLoopGap(0, cbs, 1e-4, 1e-3, &gap, &status), 0);
    EXPECT_NEAR(gap, 5e-4, 1e-15);
    EXPECT_EQ(status, 1);
    // Apart in model space by more than the model tolerance: not counted, status 2.
    ASSERT_EQ(gdx__CBSMaxParmLoopGap(0, cbs, 1e-4, 1e-4, &gap, &status), 0);
    EXPECT_EQ(gap, 0.0);
    EXPECT_EQ(status, 2);
    // Without the last edge curve's parameter curve the loop is not measured.
    {
        void *record = nullptr;
        ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, loop, &record), 0);
        const db_ptr last = static_cast<gdx_comp_edge_curve *>(record)->surf_curves[3].edge_curve;
        ASSERT_EQ(mda_Unlock(0, loop), 0);
        ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, last, &record), 0);
        static_cast<gdx_edge_curve *>(record)->faces[0].parm = 0;
        ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, last), 0);
    }
    ASSERT_EQ(gdx__CBSMaxParmLoopGap(0, cbs, 1e-4, 1e-3, &gap, &status), 0);
    EXPECT_EQ(gap, 0.0);
    EXPECT_EQ(status, 1);
}

TEST_F(Pieces, AGapAtAPoleCountsOnlyUpToTheSide)
{
    auto *rec = AnalyticRecord<gdx_sphere>(GDX_SPHERE);
    rec->radius = 2.0;
    const db_ptr sphere = Store(rec);
    // Up a meridian to the north pole, down another from 0.3 further on: a parameter gap
    // of 0.3 on the pole side, one point in model space, so it counts as its distance to
    // the side, 0. A gap of 5e-5 below the limit elsewhere is the largest.
    const db_ptr loop = LoopOf(sphere, {ParmLine(1, 0, 1, H), ParmLine(1.3, H, 1.3, 0), ParmLine(1.3, 0, 1, 5e-5)});
    const db_ptr cbs = Cbs(sphere, {loop});
    double gap = -1;
    int status = 0;
    ASSERT_EQ(gdx__CBSMaxParmLoopGap(0, cbs, 1e-4, 1e-3, &gap, &status), 0);
    EXPECT_NEAR(gap, 5e-5, 1e-15);
    EXPECT_EQ(status, 1);
}

// A circle round a cylinder's axis with a hole above it and a loop below it: the part
// above closes along the seam and the top, keeps its hole, and the loop below is a piece
// of its own.
TEST_F(Pieces, CurveBoundedSurfacesOfTheClosedLoops)
{
    const db_ptr cylinder = Cylinder();
    const db_ptr around = LoopOf(cylinder, {ParmLine(0, 1, T, 1)});
    const db_ptr hole = LoopOf(cylinder, SquareLines(2, 1.3, 0.3, true));
    const db_ptr below = LoopOf(cylinder, SquareLines(2, 0.2, 0.3, false));
    const db_ptr cbs = Cbs(cylinder, {around, hole, below});
    db_ptr *pieces = nullptr;
    int count = 0;
    ASSERT_EQ(gdx__CBSCloseParmLoops(0, cbs, 1e-6, &pieces, &count), 0);
    ASSERT_EQ(count, 2);
    ASSERT_NE(pieces, nullptr);
    const std::vector<std::vector<double>> areas = {{T * 1.0, -0.09}, {0.09}};
    for (int i = 0; i < count; ++i) {
        {
            void *record = nullptr;
            mda_LockGuard lock;
            ASSERT_EQ(lock.Lock(0, pieces[i], &record), 0);
            const auto *rec = static_cast<const gdx_curve_bounded_surf *>(record);
            EXPECT_EQ(rec->surf, cylinder);
            EXPECT_EQ(rec->implicit_outer, 0);
            EXPECT_EQ(rec->first_is_outer, 1);
        }
        CCO_LIST loops{};
        ASSERT_EQ(gcc__GDXCBSToCCOList(GCC_PARM_CHAIN, pieces[i], &loops), 0);
        ASSERT_EQ(loops.count, static_cast<int>(areas[i].size())) << i;
        for (int k = 0; k < loops.count; ++k) {
            ExpectClosedLoop(loops.ccos[k]);
            EXPECT_NEAR(SampledArea(loops.ccos[k]), areas[i][k], 1e-9) << i << ", " << k;
        }
        gcc__CCOListFree(0, &loops);
    }
    std::free(pieces);
}

// A band round the cylinder (its loop runs up one side of the seam and down the other)
// with a hole that lies across the seam, so that the hole falls apart into two chains
// ending on the seam: the closing joins the band and the hole into one loop, and no piece
// is the whole band again. The hole is 1 x 1 (u from T - 0.5 to T + 0.5).
TEST_F(Pieces, ABandWithAHoleAcrossTheSeamIsOnePiece)
{
    using Pts = std::vector<std::array<double, 2>>;
    // The loop through the points, each side a parameter line; pieces of sides that reach
    // across the seam start again at u = 0.
    auto lines = [&](const std::vector<Pts> &runs) {
        std::vector<db_ptr> out;
        for (const Pts &r : runs)
            for (std::size_t i = 0; i + 1 < r.size(); ++i)
                out.push_back(ParmLine(r[i][0], r[i][1], r[i + 1][0], r[i + 1][1]));
        return out;
    };
    const double a = T - 0.5, b = 0.5;
    const std::vector<Pts> hole_cw = {{{a, 0.5}, {a, 1.5}, {T, 1.5}}, {{0, 1.5}, {b, 1.5}, {b, 0.5}, {0, 0.5}},
                                      {{T, 0.5}, {a, 0.5}}};
    const std::vector<Pts> hole_ccw = {{{a, 1.5}, {a, 0.5}, {T, 0.5}}, {{0, 0.5}, {b, 0.5}, {b, 1.5}, {0, 1.5}},
                                       {{T, 1.5}, {a, 1.5}}};
    struct Case {
        const char *name;
        std::vector<std::vector<Pts>> loops;
        std::vector<double> areas; // of the pieces' outer loops, one loop each
    };
    const Case cases[] = {
        {"band over the whole height", {{{{0, 0}, {T, 0}, {T, 2}, {0, 2}, {0, 0}}}, hole_cw}, {2 * T - 1}},
        {"hole given counter-clockwise", {{{{0, 0}, {T, 0}, {T, 2}, {0, 2}, {0, 0}}}, hole_ccw}, {2 * T - 1}},
        {"band starting half way along its bottom",
         {{{{3, 0}, {T, 0}, {T, 2}, {0, 2}, {0, 0}, {3, 0}}}, hole_cw},
         {2 * T - 1}},
        {"band below the top of the surface",
         {{{{0, 0.2}, {T, 0.2}, {T, 1.8}, {0, 1.8}, {0, 0.2}}}, hole_cw},
         {1.6 * T - 1}},
        // Only the band that holds the hole is joined with it; the other band stays a piece
        // of its own.
        {"a second band below",
         {{{{0, 0.3}, {T, 0.3}, {T, 1.8}, {0, 1.8}, {0, 0.3}}}, hole_cw, {{{0, 0}, {T, 0}, {T, 0.2}, {0, 0.2}, {0, 0}}}},
         {1.5 * T - 1, 0.2 * T}},
    };
    const db_ptr cylinder = Cylinder();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<db_ptr> bounds;
        for (const std::vector<Pts> &l : c.loops)
            bounds.push_back(LoopOf(cylinder, lines(l)));
        const db_ptr cbs = Cbs(cylinder, bounds);
        db_ptr *pieces = nullptr;
        int count = 0;
        ASSERT_EQ(gdx__CBSCloseParmLoops(0, cbs, 1e-6, &pieces, &count), 0);
        std::vector<double> areas;
        for (int i = 0; i < count; ++i) {
            CCO_LIST loops{};
            ASSERT_EQ(gcc__GDXCBSToCCOList(GCC_PARM_CHAIN, pieces[i], &loops), 0);
            EXPECT_EQ(loops.count, 1) << i;
            for (int k = 0; k < loops.count; ++k) {
                ExpectClosedLoop(loops.ccos[k]);
                areas.push_back(SampledArea(loops.ccos[k]));
            }
            gcc__CCOListFree(0, &loops);
            EXPECT_EQ(gdx_DeleteEntityTree(0, pieces[i]), 0);
        }
        std::free(pieces);
        std::sort(areas.begin(), areas.end());
        std::vector<double> want = c.areas;
        std::sort(want.begin(), want.end());
        ASSERT_EQ(areas.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(areas[i], want[i], 1e-9) << i;
    }
}

TEST_F(Pieces, NothingToCloseAndLoopsThatCannotBeClosed)
{
    const db_ptr patch = FlatPatch(0, 1, 0, 1);
    db_ptr *pieces = nullptr;
    int count = -1;
    // Closed loops: no piece.
    const db_ptr closed = Cbs(patch, {LoopOf(patch, SquareLines(0.3, 0.3, 0.3))});
    ASSERT_EQ(gdx__CBSCloseParmLoops(0, closed, 1e-6, &pieces, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(pieces, nullptr);
    // A loop whose parameter curves leave a gap of 5e-4 inside the box (closed in model
    // space within 1e-3): with a closing tolerance below the gap it is refused ...
    std::vector<db_ptr> sides = SquareLines(0.3, 0.3, 0.3);
    sides[3] = ParmLine(0.3, 0.6, 0.3, 0.3005);
    const db_ptr gapped = LoopOf(patch, sides);
    const db_ptr open = Cbs(patch, {gapped});
    EXPECT_EQ(gdx__CBSCloseParmLoops(0, open, 1e-6, &pieces, &count), GCC_CCO_INTERNAL_DISCONT);
    EXPECT_EQ(gdx_curve_test::LastSeverity(), MPM_ERROR);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(pieces, nullptr);
    // ... with the gap as tolerance it is closed and nothing is made ...
    ASSERT_EQ(gdx__CBSCloseParmLoops(0, open, 1e-3, &pieces, &count), 0);
    EXPECT_EQ(count, 0);
    // ... and with an implicit outer boundary the loops are not looked at.
    const db_ptr implicit = Cbs(patch, {gapped}, 1);
    ASSERT_EQ(gdx__CBSCloseParmLoops(0, implicit, 1e-6, &pieces, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(pieces, nullptr);
}

} // namespace
