// Preparation of curve-bounded surfaces for facetting: the explicit outer loop of an
// implicit boundary, the continuity test and rebuild of loops, the preference flag of
// edge curves, parameter curves and their splits, and the decision table of the loop
// preparation on open, closed and pole-bearing surfaces.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "gcr.h"
#include "mda_lock.h"
#include "topology_private.h"
#include "topology_support.h"

namespace {

using gdx_curve_test::Vec3;
using gdx_curve_test::Dist;
using gdx_curve_test::LockCount;
using gdx_surf_test::NurbDesc;


struct CbsView {
    db_ptr surf = 0;
    int implicit_outer = 0, first_is_outer = 0;
    std::vector<db_ptr> bounds;
};

class CbsPrepare : public topology_test::TopologyModel {
protected:
    // A biquadratic patch over the non-unit range [2, 5] x [-1, 3], curved in z.
    static NurbDesc OffsetPatch()
    {
        NurbDesc d;
        d.p = d.q = 2;
        d.U = {2, 2, 2, 5, 5, 5};
        d.V = {-1, -1, -1, 3, 3, 3};
        d.nu = d.nv = 3;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                d.pts.push_back({1.5 * i + 0.2 * j, 2.0 * j, 0.6 * (i == 1) + 0.4 * (j == 1) + 0.1 * i * j, 1});
        return d;
    }
    static CbsView View(db_ptr cbs)
    {
        CbsView v;
        void *record = nullptr;
        mda_LockGuard lock;
        EXPECT_EQ(lock.Lock(0, cbs, &record), 0);
        if (!record)
            return v;
        const auto *rec = static_cast<const gdx_curve_bounded_surf *>(record);
        v.surf = rec->surf;
        v.implicit_outer = rec->implicit_outer;
        v.first_is_outer = rec->first_is_outer;
        v.bounds.assign(rec->comp_edge_curve, rec->comp_edge_curve + rec->num_of_bounds);
        return v;
    }
    static std::vector<gdx_surf_curve> Members(db_ptr cec)
    {
        void *record = nullptr;
        mda_LockGuard lock;
        EXPECT_EQ(lock.Lock(0, cec, &record), 0);
        const auto *rec = static_cast<const gdx_comp_edge_curve *>(record);
        return {rec->surf_curves, rec->surf_curves + rec->num_of_edge_curves};
    }
    static gdx_edge_curve EdgeCurve(db_ptr ec)
    {
        void *record = nullptr;
        mda_LockGuard lock;
        EXPECT_EQ(lock.Lock(0, ec, &record), 0);
        gdx_edge_curve copy = *static_cast<const gdx_edge_curve *>(record);
        copy.faces = nullptr;
        return copy;
    }
    static db_ptr FirstParm(db_ptr ec)
    {
        void *record = nullptr;
        mda_LockGuard lock;
        EXPECT_EQ(lock.Lock(0, ec, &record), 0);
        const auto *rec = static_cast<const gdx_edge_curve *>(record);
        return rec->num_faces > 0 ? rec->faces[0].parm : 0;
    }
    // The (u, v) corners where the parameter curves of a loop start, each in the loop's
    // direction; *gap the largest distance between a curve's end and the next one's start.
    std::vector<std::array<double, 2>> ParmCorners(db_ptr cec, double *gap)
    {
        std::vector<std::array<double, 2>> corners;
        *gap = 0.0;
        const auto members = Members(cec);
        for (std::size_t i = 0; i < members.size(); ++i) {
            const db_ptr parm = FirstParm(members[i].edge_curve);
            const db_ptr next = FirstParm(members[(i + 1) % members.size()].edge_curve);
            const Vec3 a = Eval(GDX_NORMALISED, parm, 0.0, 0)[0];
            const Vec3 b = Eval(GDX_NORMALISED, parm, 1.0, 0)[0];
            const Vec3 c = Eval(GDX_NORMALISED, next, 0.0, 0)[0];
            corners.push_back({a.x, a.y});
            *gap = std::fmax(*gap, std::hypot(b.x - c.x, b.y - c.y));
        }
        return corners;
    }
    static double SignedArea(const std::vector<std::array<double, 2>> &p)
    {
        double a = 0.0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const auto &q = p[i];
            const auto &r = p[(i + 1) % p.size()];
            a += q[0] * r[1] - r[0] * q[1];
        }
        return a / 2.0;
    }
    int LiveCount()
    {
        mda_ModelInfo info{};
        EXPECT_EQ(mda_GetModelInfo(model_, &info), 0);
        return info.live_count;
    }
    db_ptr Cbs(db_ptr surface, int implicit_outer, std::vector<db_ptr> loops)
    {
        db_ptr cbs = 0;
        EXPECT_EQ(gcr_CurveBoundedSurf2(0, 0, surface, implicit_outer, implicit_outer ? 0 : 1,
                                        static_cast<int>(loops.size()), loops.data(), model_, &cbs),
                  0);
        return cbs;
    }
};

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

    // A base whose iso curves cannot be extracted yet: nothing made is left behind and
    // the surface is as it was.
    const db_ptr spline = SplineSurf(1, 1, {0, 1}, {0, 1}, [](int, int, int i, int j) {
        return Vec3{i == 1 && j == 0 ? 1.0 : 0.0, i == 0 && j == 1 ? 1.0 : 0.0, 0.0};
    });
    db_ptr implicit_cbs = 0;
    ASSERT_EQ(gcr_CurveBoundedSurf2(0, 0, spline, 1, 0, 0, nullptr, model_, &implicit_cbs), 0);
    const int live = LiveCount();
    EXPECT_EQ(gdx_CBSRemoveImplicit(0, implicit_cbs), GDX_ENTITYNOTSUPPORTED);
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

} // namespace
