// Curve chains of curve-bounded surfaces: loops to chains and back, composite curves and
// polylines of chains, straightness, and the refusals of bad loops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "gcr.h"
#include "topology_support.h"
#include "mda_lock.h"
#include "topology_private.h"

namespace {

using gdx_surf_test::NurbDesc;

// Takes one square loop on a bilinear patch through the conversion to curve chains and back,
// checking the corners, senses and edge curves met on the way. The tests share the patch, its loop
// and the surface cbs_; most of them first fill list_ with the parameter chain, then rebuild loops
// from it, reverse it or trace it as a curve. list_ belongs to the fixture, so a test that stops
// at a failed assertion still has its chains freed in TearDown.
class CbsChains : public topology_test::TopologyModel {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TopologyModel::SetUp());
        NurbDesc d;
        d.U = d.V = {0, 0, 1, 1};
        d.nu = d.nv = 2;
        // With u as the faster index these points give x = 4u, y = 3v and z = v + uv, so the patch
        // is not flat: its corner (1, 1) lies at (4, 3, 2).
        d.pts = {{0, 0, 0, 1}, {4, 0, 0, 1}, {0, 3, 1, 1}, {4, 3, 2, 1}};
        patch_ = NurbSurf(d);
        edges_ = SquareEdges(patch_, 0.2, 0.2, 0.8, 0.8);
        loop_ = Loop(edges_, {1, 1, 1, 1});
        ASSERT_EQ(gcr_CurveBoundedSurf2(0, 0, patch_, 0, 1, 1, &loop_, model_, &cbs_), 0);
    }
    void TearDown() override
    {
        // Must come before the model goes down. Tests that have already freed list_ reach this
        // call too, which works because freeing leaves an empty list behind.
        gcc__CCOListFree(0, &list_);
        TopologyModel::TearDown();
    }
    static void ExpectCorners(const CCO &c, const std::vector<std::array<double, 2>> &corners)
    {
        // A wrong count has to stop the helper, since the loop below indexes corners by cell.
        ASSERT_EQ(c.count, static_cast<int>(corners.size()));
        for (int i = 0; i < c.count; ++i) {
            const auto &a = corners[i];
            // The modulus wraps the last cell round to the first corner, so closure is tested too:
            // with four corners, cell 3 must run from corner 3 to corner 0.
            const auto &b = corners[(i + 1) % corners.size()];
            EXPECT_NEAR(c.cells[i].start[0], a[0], 1e-12) << i;
            EXPECT_NEAR(c.cells[i].start[1], a[1], 1e-12) << i;
            EXPECT_NEAR(c.cells[i].end[0], b[0], 1e-12) << i;
            EXPECT_NEAR(c.cells[i].end[1], b[1], 1e-12) << i;
            EXPECT_EQ(c.cells[i].start[2], 0.0);
        }
    }
    db_ptr patch_ = 0, loop_ = 0, cbs_ = 0;
    std::vector<db_ptr> edges_;
    CCO_LIST list_{};
};

TEST_F(CbsChains, ParameterChainsFollowTheLoops)
{
    ASSERT_EQ(gcc__GDXCBSToCCOList(GCC_PARM_CHAIN, cbs_, &list_), 0);
    db_ptr origin = 0;
    ASSERT_EQ(mda_GetOrigPtr(0, cbs_, &origin), 0);
    // The owner is compared with the original pointer of the surface, not with the handle that was
    // passed in.
    EXPECT_EQ(list_.owner, origin);
    ASSERT_EQ(list_.count, 1);
    const CCO &c = list_.ccos[0];
    ExpectCorners(c, {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}});
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c.cells[i].edge_curve, edges_[i]);
        EXPECT_EQ(c.cells[i].sense, 1);
        EXPECT_EQ(c.cells[i].cec_sense, 1);
    }
    gcc__CCOListFree(0, &list_);
    // No model curves yet; kinds outside 1 and 2.
    EXPECT_EQ(gcc__GDXCBSToCCOList(GCC_MODEL_CHAIN, cbs_, &list_), GCC_NO_ECMODEL);
    gcc__CCOListFree(0, &list_);
    EXPECT_EQ(gcc__GDXCBSToCCOList(3, cbs_, &list_), GCC_INVALID_OPTION);
    CCO chain{};
    EXPECT_EQ(gcc__GDXCECToCCO(4, loop_, patch_, &chain), GCC_INVALID_OPTION);
    // An edge curve without a curve on the surface.
    const db_ptr other = NurbSurf([] {
        NurbDesc d;
        d.U = d.V = {0, 0, 1, 1};
        d.nu = d.nv = 2;
        d.pts = {{0, 0, 5, 1}, {1, 0, 5, 1}, {0, 1, 5, 1}, {1, 1, 5, 1}};
        return d;
    }());
    // The loop's parameter curves all lie on patch_, so asking for its chain on another surface
    // finds no curve to use.
    EXPECT_EQ(gcc__GDXCECToCCO(GCC_PARM_CHAIN, loop_, other, &chain), GCC_NO_ECPARM);
    // A member whose sense byte is neither 0 nor 1.
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, loop_, &record), 0);
    static_cast<gdx_comp_edge_curve *>(record)->surf_curves[2].sense = 2;
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, loop_), 0);
    EXPECT_EQ(gcc__GDXCECToCCO(GCC_PARM_CHAIN, loop_, patch_, &chain), GCC_CEC_SENSE_NOT_SET);
    // The bad sense sits on the third member, behind two good ones, and the chain must still come
    // back without cells instead of holding a partial result.
    EXPECT_EQ(chain.count, 0);
}

TEST_F(CbsChains, ChainsComeBackAsLoops)
{
    ASSERT_EQ(gcc__GDXCBSToCCOList(GCC_PARM_CHAIN, cbs_, &list_), 0);
    db_ptr made = 0;
    ASSERT_EQ(gcc__CCOListToGDXCBS(1, &list_, patch_, &made), 0);
    ASSERT_NE(made, 0u);
    {
        void *record = nullptr;
        mda_LockGuard lock;
        ASSERT_EQ(lock.Lock(0, made, &record), 0);
        const auto *rec = static_cast<const gdx_curve_bounded_surf *>(record);
        EXPECT_EQ(rec->surf, patch_);
        ASSERT_EQ(rec->num_of_bounds, 1);
        EXPECT_EQ(rec->first_is_outer, 1);
        EXPECT_EQ(rec->implicit_outer, 0);
    }
    CCO_LIST again{};
    ASSERT_EQ(gcc__GDXCBSToCCOList(GCC_PARM_CHAIN, made, &again), 0);
    ASSERT_EQ(again.count, 1);
    ExpectCorners(again.ccos[0], {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}});
    // The rebuilt loop refers to the very same edge curves: reading it back yields the handles of
    // edges_, not copies.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(again.ccos[0].cells[i].edge_curve, edges_[i]);
    gcc__CCOListFree(0, &again);
    // Options 2 and 4 set the outer-boundary flags.
    for (int option : {2, 4}) {
        db_ptr other = 0;
        ASSERT_EQ(gcc__CCOListToGDXCBS(option, &list_, patch_, &other), 0);
        void *record = nullptr;
        ASSERT_EQ(mda_Lock(0, other, &record), 0);
        const auto *rec = static_cast<const gdx_curve_bounded_surf *>(record);
        // Option 2 gives implicit_outer 1 and first_is_outer 0, option 4 gives 0 for both, whereas
        // option 1 above gave 0 and 1.
        EXPECT_EQ(rec->implicit_outer, option == 2 ? 1 : 0);
        EXPECT_EQ(rec->first_is_outer, 0);
        ASSERT_EQ(mda_Unlock(0, other), 0);
    }
    CCO_LIST empty{};
    db_ptr none = 0;
    EXPECT_EQ(gcc__CCOListToGDXCBS(1, &empty, patch_, &none), GCC_EMPTY_CCO);
}

TEST_F(CbsChains, AReversedChainTurnsItsParameterCurves)
{
    ASSERT_EQ(gcc__GDXCBSToCCOList(GCC_PARM_CHAIN, cbs_, &list_), 0);
    ASSERT_EQ(gcc__CCOReverse(0, &list_.ccos[0]), 0);
    db_ptr cec = 0;
    ASSERT_EQ(gcc__CCOToGDXCEC(0, &list_.ccos[0], &cec), 0);
    {
        void *record = nullptr;
        mda_LockGuard lock;
        ASSERT_EQ(lock.Lock(0, cec, &record), 0);
        const auto *rec = static_cast<const gdx_comp_edge_curve *>(record);
        ASSERT_EQ(rec->num_of_edge_curves, 4);
        for (int i = 0; i < 4; ++i) {
            // Reversal puts the last edge first, so member 0 is edges_[3] and member 3 is
            // edges_[0], each now used with sense 0.
            EXPECT_EQ(rec->surf_curves[i].edge_curve, edges_[3 - i]);
            EXPECT_EQ(rec->surf_curves[i].sense, 0);
        }
    }
    // The parameter curves now run with the new loop.
    CCO chain{};
    ASSERT_EQ(gcc__GDXCECToCCO(GCC_PARM_CHAIN, cec, patch_, &chain), 0);
    // Edge 3 ran from (0.2, 0.8) to (0.2, 0.2). Taken backwards it opens the new loop, from (0.2,
    // 0.2) up to (0.2, 0.8), and the other sides follow clockwise.
    ExpectCorners(chain, {{0.2, 0.2}, {0.2, 0.8}, {0.8, 0.8}, {0.8, 0.2}});
    // cec_sense repeats the member's sense, which is 0 here, although the cell's end points
    // already run along the loop.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(chain.cells[i].cec_sense, 0);
    gcc__CCOFree(nullptr, &chain);
}

// A reversed chain, whose parameter curves now run with it, comes back as a closed loop
// of a curve-bounded surface, in its new orientation.
TEST_F(CbsChains, AReversedChainComesBackAsALoop)
{
    ASSERT_EQ(gcc__GDXCBSToCCOList(GCC_PARM_CHAIN, cbs_, &list_), 0);
    ASSERT_EQ(gcc__CCOReverse(0, &list_.ccos[0]), 0);
    db_ptr made = 0;
    ASSERT_EQ(gcc__CCOListToGDXCBS(1, &list_, patch_, &made), 0);
    CCO_LIST again{};
    ASSERT_EQ(gcc__GDXCBSToCCOList(GCC_PARM_CHAIN, made, &again), 0);
    ASSERT_EQ(again.count, 1);
    // The corners come back clockwise: option 1 marks the first loop as the outer one but does not
    // turn it to run counter-clockwise.
    ExpectCorners(again.ccos[0], {{0.2, 0.2}, {0.2, 0.8}, {0.8, 0.8}, {0.8, 0.2}});
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(again.ccos[0].cells[i].edge_curve, edges_[3 - i]);
    gcc__CCOListFree(0, &again);
}

TEST_F(CbsChains, CompositeCurveAndPolylineRunAlongTheChain)
{
    ASSERT_EQ(gcc__GDXCBSToCCOList(GCC_PARM_CHAIN, cbs_, &list_), 0);
    CCO &c = list_.ccos[0];
    ASSERT_EQ(gcc__CCOReverse(0, &c), 0);
    db_ptr comp = 0;
    ASSERT_EQ(gcc__CCOToCompCurve(GCC_PARM_CHAIN, &c, &comp), 0);
    // A quarter into the reversed square lies at the end of its first cell.
    for (auto [t, u, v] : {std::array<double, 3>{0.0, 0.2, 0.2}, {0.125, 0.2, 0.5}, {0.25, 0.2, 0.8},
                           {0.625, 0.8, 0.5}, {1.0, 0.2, 0.2}}) {
        // The four sides are equally long and each takes a quarter of the normalised range. So t =
        // 0.125 is halfway up the first side, at (0.2, 0.5), and t = 0.625 is halfway down the
        // third, at (0.8, 0.5). Both t = 0 and t = 1 give the starting corner.
        const auto p = Eval(GDX_NORMALISED, comp, t, 0);
        EXPECT_NEAR(p[0].x, u, 1e-9) << t;
        EXPECT_NEAR(p[0].y, v, 1e-9) << t;
    }
    double *pts = nullptr;
    int n = 0;
    ASSERT_EQ(gcc__CCOLinearApprox(0, &c, 1e-3, &pts, &n), 0);
    // A closed square needs at least five points, because the first corner is repeated at the end.
    ASSERT_GE(n, 5);
    for (int i = 0; i < n; ++i) {
        // The larger of the two coordinate distances from the centre (0.5, 0.5) is 0.3 exactly on
        // the outline of the square; a point cutting inside would give less. Points are packed as
        // three doubles, hence the stride of 3.
        const double d = std::fmax(std::fabs(pts[3 * i] - 0.5), std::fabs(pts[3 * i + 1] - 0.5));
        EXPECT_NEAR(d, 0.3, 1e-9) << i;
    }
    std::free(pts);
}

TEST_F(CbsChains, StraightChains)
{
    const db_ptr a = ParmLine(0, 0, 1, 0), b = ParmLine(1, 0, 2, 0), up = ParmLine(1, 0, 1, 1);
    auto chain = [](std::vector<std::array<double, 4>> ends, std::vector<db_ptr> curves) {
        std::vector<CCO_CELL> cells;
        for (size_t i = 0; i < ends.size(); ++i) {
            CCO_CELL cell{};
            cell.start[0] = ends[i][0], cell.start[1] = ends[i][1];
            cell.end[0] = ends[i][2], cell.end[1] = ends[i][3];
            cell.curve = curves[i];
            cell.sense = cell.cec_sense = 1;
            cells.push_back(cell);
        }
        CCO c{};
        // EXPECT and not ASSERT, because a fatal assertion can only be used where the function
        // returns void.
        EXPECT_EQ(gcc__CCOFromCells(0, 0, static_cast<int>(cells.size()), cells.data(), &c), 0);
        return c;
    };
    CCO line = chain({{0, 0, 1, 0}, {1, 0, 2, 0}}, {a, b});
    // Both pieces are straight on their own, so only the right angle at (1, 0) can make this chain
    // fail the test.
    CCO corner = chain({{0, 0, 1, 0}, {1, 0, 1, 1}}, {a, up});
    CCO empty{};
    EXPECT_EQ(gcc__IsCCOLinear(0, 1e-6, &line), 1);
    EXPECT_EQ(gcc__IsCCOLinear(0, 1e-6, &corner), 0);
    // A chain without cells counts as not straight.
    EXPECT_EQ(gcc__IsCCOLinear(0, 1e-6, &empty), 0);
    gcc__CCOFree(nullptr, &line);
    gcc__CCOFree(nullptr, &corner);
}

} // namespace
