// Preparation of curve-bounded surfaces for facetting: the explicit outer loop of an
// implicit boundary, the continuity test and rebuild of loops, the preference flag of
// edge curves, and parameter curves with their splits.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "cbs_prepare_support.h"
#include "topology_private.h"

namespace {

using namespace cbs_prepare_test;
using gdx_curve_test::LockCount;

// ---- the explicit outer loop ----

// On a range other than the unit square the new outer loop runs counter-clockwise round
// the surface's own parameter rectangle, and each model curve is the boundary of the
// surface itself (checked against the Cox-de Boor surface point along the side).
TEST_F(CbsPrepare, ImplicitOuterBecomesTheSurfaceBoundaryOnAnyRange)
{
    const NurbDesc d = OffsetPatch();
    const db_ptr surf = NurbSurf(d);
    const db_ptr hole = Loop(SquareEdges(surf, 3, 0, 4, 1), {0, 0, 0, 0});
    const db_ptr cbs = Cbs(surf, 1, {hole});
    ASSERT_EQ(gdx_CBSRemoveImplicit(0, cbs), 0);

    const CbsView v = View(cbs);
    EXPECT_EQ(v.surf, surf);
    EXPECT_EQ(v.implicit_outer, 0);
    EXPECT_EQ(v.first_is_outer, 1);
    ASSERT_EQ(v.bounds.size(), 2u);
    EXPECT_EQ(v.bounds[1], hole);

    double gap = 1.0;
    const auto corners = ParmCorners(v.bounds[0], &gap);
    const std::vector<std::array<double, 2>> expected = {{2, -1}, {5, -1}, {5, 3}, {2, 3}};
    ASSERT_EQ(corners.size(), 4u);
    for (int s = 0; s < 4; ++s) {
        EXPECT_DOUBLE_EQ(corners[s][0], expected[s][0]) << s;
        EXPECT_DOUBLE_EQ(corners[s][1], expected[s][1]) << s;
    }
    EXPECT_LT(gap, 1e-12);
    EXPECT_DOUBLE_EQ(SignedArea(corners), 12.0);
    EXPECT_EQ(mda_DbgCheckBackPtrs(0, model_), 0);

    const auto members = Members(v.bounds[0]);
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(members[s].sense, 1);
        const gdx_edge_curve ec = EdgeCurve(members[s].edge_curve);
        EXPECT_EQ(ec.mod_pref_flag, 0);
        EXPECT_EQ(ec.num_faces, 1);
        ASSERT_NE(ec.mod_curve, 0u);
        const auto &a = expected[s];
        const auto &b = expected[(s + 1) % 4];
        // The ends, in the loop's direction.
        EXPECT_LT(Dist(Eval(GDX_NORMALISED, ec.mod_curve, 0.0, 0)[0], gdx_surf_test::RefPoint(d, a[0], a[1])), 1e-12);
        EXPECT_LT(Dist(Eval(GDX_NORMALISED, ec.mod_curve, 1.0, 0)[0], gdx_surf_test::RefPoint(d, b[0], b[1])), 1e-12);
        // Every sample lies on the side: its distance to the densely sampled side, refined
        // by a golden-section search on the side's parameter.
        for (int k = 1; k < 16; ++k) {
            const Vec3 p = Eval(GDX_NORMALISED, ec.mod_curve, k / 16.0, 0)[0];
            auto side = [&](double s01) {
                return gdx_surf_test::RefPoint(d, a[0] + s01 * (b[0] - a[0]), a[1] + s01 * (b[1] - a[1]));
            };
            double lo = 0.0, hi = 1.0;
            const double g = (std::sqrt(5.0) - 1) / 2;
            for (int it = 0; it < 200; ++it) {
                const double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
                if (Dist(side(m1), p) < Dist(side(m2), p))
                    hi = m2;
                else
                    lo = m1;
            }
            EXPECT_LT(Dist(side((lo + hi) / 2), p), 1e-9) << "side " << s << " sample " << k;
        }
    }
}

TEST_F(CbsPrepare, RemoveImplicitKeepsAnExplicitCbsAndCleansUpAFailure)
{
    const db_ptr surf = NurbSurf(OffsetPatch());
    const db_ptr loop = Loop(SquareEdges(surf, 3, 0, 4, 1), {1, 1, 1, 1});
    const db_ptr cbs = Cbs(surf, 0, {loop});
    const int before = LiveCount();
    ASSERT_EQ(gdx_CBSRemoveImplicit(0, cbs), 0);
    EXPECT_EQ(LiveCount(), before);
    EXPECT_EQ(View(cbs).bounds, std::vector<db_ptr>{loop});

    // A base whose iso curves cannot be extracted (an offset of a surface without a
    // normal anywhere): nothing made is left behind and the surface is as it was.
    NurbDesc flat;
    flat.U = flat.V = {0, 0, 1, 1};
    flat.nu = flat.nv = 2;
    flat.pts = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}, {1, 0, 0, 1}};
    const db_ptr base = OffsetSurf(NurbSurf(flat), 0.5);
    db_ptr implicit_cbs = 0;
    ASSERT_EQ(gcr_CurveBoundedSurf2(0, 0, base, 1, 0, 0, nullptr, model_, &implicit_cbs), 0);
    const int live = LiveCount();
    EXPECT_EQ(gdx_CBSRemoveImplicit(0, implicit_cbs), GDX_DEGEN_PARM);
    EXPECT_EQ(LiveCount(), live);
    EXPECT_EQ(View(implicit_cbs).implicit_outer, 1);
    EXPECT_EQ(LockCount(implicit_cbs), 0u);
}

// ---- continuity test and rebuild ----

// A loop whose edge curves are stored out of running order, and one with a gap.
class CbsImprove : public CbsPrepare {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CbsPrepare::SetUp());
        NurbDesc d;
        d.U = d.V = {0, 0, 1, 1};
        d.nu = d.nv = 2;
        d.pts = {{0, 0, 0, 1}, {4, 0, 0, 1}, {0, 3, 1, 1}, {4, 3, 2, 1}};
        patch_ = NurbSurf(d);
        square_ = SquareEdges(patch_, 0.2, 0.2, 0.8, 0.8);
        // 0, 2, 1, 3: the first start and the last end still meet.
        scrambled_ = Cbs(patch_, 0, {Loop({square_[0], square_[2], square_[1], square_[3]}, {1, 1, 1, 1})});
        std::vector<db_ptr> gapped = SquareEdges(patch_, 0.2, 0.2, 0.8, 0.8);
        const db_ptr shifted = ParmLine(0.8, 0.9, 0.2, 0.8);
        db_ptr ec = 0;
        EXPECT_EQ(gcr_EdgeCurve2(0, 0, 0, 1, &patch_, 1, &shifted, 0, model_, &ec), 0);
        gapped[2] = ec;
        open_ = Cbs(patch_, 0, {Loop(gapped, {1, 1, 1, 1})});
    }
    db_ptr patch_ = 0, scrambled_ = 0, open_ = 0;
    std::vector<db_ptr> square_;
};

TEST_F(CbsImprove, FlagsDecideWhetherTheCbsIsRebuilt)
{
    struct Case {
        int flags;
        bool open;
        bool replaced;
    };
    // An open loop is never rebuilt: it could not bound a curve-bounded surface.
    for (const Case c : {Case{GDX_IMPROVE_TEST_ONLY, false, false}, Case{GDX_IMPROVE_KEEP_OPEN, false, true},
                         Case{0, false, true}, Case{GDX_IMPROVE_TEST_ONLY, true, false},
                         Case{GDX_IMPROVE_KEEP_OPEN, true, false}, Case{0, true, false}}) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << (c.open ? " open" : " closed"));
        db_ptr cbs = c.open ? open_ : scrambled_;
        const db_ptr given = cbs;
        int all_closed = -1;
        ASSERT_EQ(gdx__CBSImproveParmCECCont(c.flags, &cbs, &all_closed), 0);
        EXPECT_EQ(all_closed, c.open ? 0 : 1);
        EXPECT_EQ(cbs != given, c.replaced);
        if (c.replaced) {
            EXPECT_EQ(mda_IsValidPtr(given), 0) << "the old surface is deleted";
            const CbsView v = View(cbs);
            EXPECT_EQ(v.surf, patch_);
            EXPECT_EQ(v.implicit_outer, 0);
            EXPECT_EQ(v.first_is_outer, 1);
            ASSERT_EQ(v.bounds.size(), 1u);
            double gap = 1.0;
            ParmCorners(v.bounds[0], &gap);
            EXPECT_LT(gap, 1e-12) << "in running order";
            EXPECT_EQ(mda_DbgCheckBackPtrs(0, model_), 0);
            scrambled_ = Cbs(patch_, 0, {Loop({square_[0], square_[2], square_[1], square_[3]}, {1, 1, 1, 1})});
        }
    }
    db_ptr cbs = scrambled_;
    int all_closed = 0;
    EXPECT_EQ(gdx__CBSImproveCECCont(0, &cbs, 2, &all_closed), GCC_INVALID_OPTION);
}

// Rebuilt from model chains, every edge curve prefers its model curve and the loop runs
// in order in model space.
TEST_F(CbsImprove, ModelChainsRebuildWithModelPreference)
{
    ASSERT_EQ(gdx_CBSGenerateModelCurves(0, 1e-4, 10, 3, scrambled_), 0);
    db_ptr cbs = scrambled_;
    int all_closed = 0;
    ASSERT_EQ(gdx__CBSImproveModelCECCont(0, &cbs, &all_closed), 0);
    EXPECT_EQ(all_closed, 1);
    ASSERT_NE(cbs, scrambled_);
    const auto members = Members(View(cbs).bounds[0]);
    ASSERT_EQ(members.size(), 4u);
    for (std::size_t i = 0; i < members.size(); ++i) {
        const gdx_edge_curve ec = EdgeCurve(members[i].edge_curve);
        EXPECT_EQ(ec.mod_pref_flag, 1);
        const gdx_edge_curve next = EdgeCurve(members[(i + 1) % members.size()].edge_curve);
        const double end_t = members[i].sense ? 1.0 : 0.0, start_t = members[(i + 1) % 4].sense ? 0.0 : 1.0;
        EXPECT_LT(Dist(Eval(GDX_NORMALISED, ec.mod_curve, end_t, 0)[0],
                       Eval(GDX_NORMALISED, next.mod_curve, start_t, 0)[0]),
                  1e-9)
            << i;
    }
}

// ---- the preference flag ----

TEST_F(CbsImprove, ModPrefFlagReachesEveryEdgeCurveOfEveryBound)
{
    const db_ptr inner = Loop(SquareEdges(patch_, 0.4, 0.4, 0.6, 0.6), {1, 1, 1, 1});
    const db_ptr outer = Loop(SquareEdges(patch_, 0.1, 0.1, 0.9, 0.9), {1, 1, 1, 1});
    const db_ptr cbs = Cbs(patch_, 0, {outer, inner});
    for (char value : {1, 0}) {
        ASSERT_EQ(gdx__CBSChangeModPrefFlag(0, value, cbs), 0);
        for (db_ptr bound : {outer, inner})
            for (const gdx_surf_curve &m : Members(bound))
                EXPECT_EQ(EdgeCurve(m.edge_curve).mod_pref_flag, value);
    }
    db_ptr empty = 0;
    ASSERT_EQ(gcr_CurveBoundedSurf2(0, 0, patch_, 1, 0, 0, nullptr, model_, &empty), 0);
    EXPECT_EQ(gdx__CBSChangeModPrefFlag(0, 1, empty), 0);
}

// ---- parameter curves and their splits ----

TEST_F(CbsImprove, GenerationKeepsCurvesAndClearsThePreference)
{
    ASSERT_EQ(gdx__CBSChangeModPrefFlag(0, 1, scrambled_), 0);
    std::vector<db_ptr> parms;
    for (db_ptr ec : square_)
        parms.push_back(FirstParm(ec));
    ASSERT_EQ(gdx_CBSGenerateParmCurves(0x100000, 1e-3, 10, 3, scrambled_), 0);
    for (std::size_t i = 0; i < square_.size(); ++i) {
        EXPECT_EQ(FirstParm(square_[i]), parms[i]);
        EXPECT_EQ(EdgeCurve(square_[i]).mod_pref_flag, 0);
    }
    // Without bounds there is nothing to do; a null CBS splits nothing, a handle outside
    // any GDX model is refused.
    db_ptr empty = 0;
    ASSERT_EQ(gcr_CurveBoundedSurf2(0, 0, patch_, 1, 0, 0, nullptr, model_, &empty), 0);
    EXPECT_EQ(gdx_CBSGenerateParmCurves(0, 1e-3, 10, 3, empty), 0);
    EXPECT_EQ(gdx_CBSSplitCCParmCurves(0, empty), 0);
    EXPECT_EQ(gdx_CBSSplitCCParmCurves(0, MDA_NULL_PTR), 0);
    EXPECT_EQ(gdx_CBSSplitCCParmCurves(0, (db_ptr{31} << 27) | 5), GDX_INVALIDMODEL);
}

// An edge curve used reversed (sense 0) whose parameter curve, running with the loop, is
// a composite of three lines becomes three edge curves in the members' own order, so that
// the loop stays continuous in parameter space and, through their reversed model curves,
// in model space. The patch is the affine map (4u, 3v, 0).
TEST_F(CbsImprove, ASplitReversedEdgeCurveKeepsTheLoopRunning)
{
    NurbDesc flat;
    flat.U = flat.V = {0, 0, 1, 1};
    flat.nu = flat.nv = 2;
    flat.pts = {{0, 0, 0, 1}, {4, 0, 0, 1}, {0, 3, 0, 1}, {4, 3, 0, 1}};
    const db_ptr plane = NurbSurf(flat);
    const db_ptr model_line = Line({0.8, 0.6, 0}, {3.2, 0.6, 0});
    const db_ptr parm = Composite({ParmLine(0.8, 0.2, 0.6, 0.2), ParmLine(0.6, 0.2, 0.4, 0.2),
                                   ParmLine(0.4, 0.2, 0.2, 0.2)});
    db_ptr split_me = 0;
    ASSERT_EQ(gcr_EdgeCurve2(0, 0, model_line, 1, &plane, 1, &parm, 0, model_, &split_me), 0);
    std::vector<db_ptr> edges = {split_me};
    const double rest[4][2] = {{0.2, 0.2}, {0.2, 0.8}, {0.8, 0.8}, {0.8, 0.2}};
    for (int i = 0; i < 3; ++i) {
        const db_ptr line = ParmLine(rest[i][0], rest[i][1], rest[i + 1][0], rest[i + 1][1]);
        db_ptr ec = 0;
        ASSERT_EQ(gcr_EdgeCurve2(0, 0, 0, 1, &plane, 1, &line, 0, model_, &ec), 0);
        edges.push_back(ec);
    }
    const db_ptr loop = Loop(edges, {0, 1, 1, 1});
    const db_ptr cbs = Cbs(plane, 0, {loop});
    ASSERT_EQ(gdx_CBSSplitCCParmCurves(0, cbs), 0);

    const auto members = Members(loop);
    ASSERT_EQ(members.size(), 6u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(members[k].sense, 0) << k;
    double gap = 1.0;
    DenseParmLoop(loop, &gap);
    EXPECT_LT(gap, 1e-9);
    // Along the loop the three pieces run from u = 0.8 down to 0.2; each model curve is
    // the surface image of its parameter curve, taken backwards.
    for (int k = 0; k < 3; ++k) {
        const gdx_edge_curve ec = EdgeCurve(members[k].edge_curve);
        ASSERT_NE(ec.mod_curve, 0u);
        const db_ptr piece = FirstParm(members[k].edge_curve);
        EXPECT_NEAR(Eval(GDX_NORMALISED, piece, 0.0, 0)[0].x, 0.8 - 0.2 * k, 1e-9);
        for (int i = 0; i <= 8; ++i) {
            const double t = i / 8.0;
            const Vec3 uv = Eval(GDX_NORMALISED, piece, t, 0)[0];
            const Vec3 m = Eval(GDX_NORMALISED, ec.mod_curve, 1.0 - t, 0)[0];
            EXPECT_LT(Dist(m, {4 * uv.x, 3 * uv.y, 0.0}), 1e-6) << k << " at " << t;
        }
    }
}

} // namespace
