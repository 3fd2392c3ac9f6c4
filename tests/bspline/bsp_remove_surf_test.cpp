// Tests of the removal of one surface knot value: an inserted u or v knot comes back out
// and restores the surface, a removal that one row or column cannot take is refused with
// the record untouched, and an accepted removal stays within its tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "bsp.h"
#include "bsp_model_support.h"
#include "mda.h"

namespace {

using bsp_test::Distance;
using bsp_test::SurfPoint;

class RemoveSurfKnot : public bsp_test::ModelTest {
protected:
    gdx_nurb_surf *Keep(gdx_nurb_surf *s)
    {
        kept_.push_back(s);
        return s;
    }
    // A copy through the test's own record builder.
    gdx_nurb_surf *Copy(const gdx_nurb_surf *s)
    {
        std::vector<std::vector<bsp_test::Point4>> net(static_cast<std::size_t>(s->num_of_v_ctrl_pts),
                                                       std::vector<bsp_test::Point4>(s->num_of_u_ctrl_pts));
        for (int j = 0; j < s->num_of_v_ctrl_pts; ++j)
            for (int i = 0; i < s->num_of_u_ctrl_pts; ++i)
                std::memcpy(net[j][i].c, s->ctrl_pts[j] + 4 * i, sizeof(double) * 4);
        return Keep(bsp_test::MakeSurf(s->u_degree, s->v_degree, {s->u_knots, s->u_knots + s->num_of_u_knots},
                                       {s->v_knots, s->v_knots + s->num_of_v_knots}, net, s->rational != 0, model_));
    }
    void TearDown() override
    {
        for (auto *s : kept_)
            mda_FreeMem(0, s);
        bsp_test::ModelTest::TearDown();
    }
    std::vector<gdx_nurb_surf *> kept_;
};

// The largest distance between two surfaces on a 41 x 41 grid of the unit square.
double SurfGap(const gdx_nurb_surf *a, const gdx_nurb_surf *b)
{
    double worst = 0.0;
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j)
            worst = std::max(worst, Distance(SurfPoint(a, i / 40.0, j / 40.0), SurfPoint(b, i / 40.0, j / 40.0)));
    return worst;
}

bool SameSurf(const gdx_nurb_surf *a, const gdx_nurb_surf *b)
{
    if (a->num_of_u_ctrl_pts != b->num_of_u_ctrl_pts || a->num_of_v_ctrl_pts != b->num_of_v_ctrl_pts ||
        a->num_of_u_knots != b->num_of_u_knots || a->num_of_v_knots != b->num_of_v_knots ||
        a->u_coords != b->u_coords || !std::equal(a->u_knots, a->u_knots + a->num_of_u_knots, b->u_knots) ||
        !std::equal(a->v_knots, a->v_knots + a->num_of_v_knots, b->v_knots))
        return false;
    for (int j = 0; j < a->num_of_v_ctrl_pts; ++j)
        if (!std::equal(a->ctrl_pts[j], a->ctrl_pts[j] + a->u_coords, b->ctrl_pts[j]))
            return false;
    return true;
}

// A value away from every knot of the direction.
double FreeValue(const double *U, int count)
{
    double u = 0.013;
    while (std::any_of(U, U + count, [&](double x) { return std::fabs(x - u) < 1e-3; }))
        u += 0.0371;
    return u;
}

// Insert a value r times in u or v, remove it: the record and the surface come back,
// and the other direction is never touched.
TEST_F(RemoveSurfKnot, InsertedKnotComesBackOut)
{
    std::mt19937 rng(5);
    for (int dir = 0; dir < 2; ++dir)
        for (int p = 1; p <= 4; ++p)
            for (int rational = 0; rational < 2; ++rational)
                for (int times = 1; times <= p; ++times) {
                    SCOPED_TRACE(::testing::Message() << (dir ? "v" : "u") << " degree " << p << " rational "
                                                      << rational << " times " << times);
                    // The direction under test has degree p, the other degree 2.
                    gdx_nurb_surf *orig =
                        dir == 0 ? Keep(bsp_test::RandomSurf(rng, {p, true, rational == 1, 2 * p + 3}, 2, model_))
                                 : Keep(bsp_test::RandomSurf(rng, {2, true, rational == 1, 6}, p, model_));
                    const int flags = dir == 0 ? GDX_REMOVE_U_KNOT : 0;
                    const double *U = dir == 0 ? orig->u_knots : orig->v_knots;
                    const int nk = dir == 0 ? orig->num_of_u_knots : orig->num_of_v_knots;
                    const double u = FreeValue(U, nk);
                    gdx_nurb_surf *work = Copy(orig);
                    int mult = 0;
                    ASSERT_EQ(gdx__InsertNurbSurfKnot(dir == 0 ? GDX_INSERT_U_KNOT : 0, work, u, times, &mult), 0);
                    ASSERT_EQ(mult, times);
                    int removed = -1;
                    ASSERT_EQ(gdx__RemoveNurbSurfKnot(flags, work, u, times + 1, 1e-9, &removed), 0);
                    EXPECT_EQ(removed, times);
                    ASSERT_EQ(work->num_of_u_ctrl_pts, orig->num_of_u_ctrl_pts);
                    ASSERT_EQ(work->num_of_v_ctrl_pts, orig->num_of_v_ctrl_pts);
                    EXPECT_EQ(work->u_coords, 4 * work->num_of_u_ctrl_pts);
                    EXPECT_TRUE(std::equal(orig->u_knots, orig->u_knots + orig->num_of_u_knots, work->u_knots));
                    EXPECT_TRUE(std::equal(orig->v_knots, orig->v_knots + orig->num_of_v_knots, work->v_knots));
                    for (int j = 0; j < orig->num_of_v_ctrl_pts; ++j)
                        for (int i = 0; i < orig->u_coords; ++i)
                            EXPECT_NEAR(work->ctrl_pts[j][i], orig->ctrl_pts[j][i], 1e-11);
                    EXPECT_LT(SurfGap(work, orig), 1e-10);
                }
}

// One row (or column) that cannot take the removal stops it for the whole net; values
// that are no interior knots remove nothing. The record stays as it was.
TEST_F(RemoveSurfKnot, RefusedRemovalLeavesTheRecordUntouched)
{
    std::mt19937 rng(17);
    for (int dir = 0; dir < 2; ++dir) {
        SCOPED_TRACE(dir ? "v" : "u");
        gdx_nurb_surf *s = Keep(bsp_test::RandomSurf(rng, {3, true, false, 8}, 3, model_));
        const int ins = dir == 0 ? GDX_INSERT_U_KNOT : 0, flags = dir == 0 ? GDX_REMOVE_U_KNOT : 0;
        const double u = FreeValue(dir == 0 ? s->u_knots : s->v_knots, dir == 0 ? s->num_of_u_knots : s->num_of_v_knots);
        ASSERT_EQ(gdx__InsertNurbSurfKnot(ins, s, u, 1, nullptr), 0);
        // Move one control point of the span in the last line by 1e-3: that line alone
        // no longer carries the knot as an inserted one.
        const double *U = dir == 0 ? s->u_knots : s->v_knots;
        int r = 0;
        while (U[r + 1] <= u)
            ++r; // U[r] == u
        const int idx = r - 1; // a point of the knot's support that the removal changes
        if (dir == 0)
            s->ctrl_pts[s->num_of_v_ctrl_pts - 1][4 * idx + 1] += 1e-3;
        else
            s->ctrl_pts[idx][4 * (s->num_of_u_ctrl_pts - 1) + 1] += 1e-3;
        gdx_nurb_surf *ref = Copy(s);
        int removed = -1;
        ASSERT_EQ(gdx__RemoveNurbSurfKnot(flags, s, u, 1, 1e-6, &removed), 0);
        EXPECT_EQ(removed, 0);
        EXPECT_TRUE(SameSurf(s, ref));
        // The domain ends and a value between knots.
        const int p = 3;
        for (double x : {U[p], U[(dir == 0 ? s->num_of_u_knots : s->num_of_v_knots) - 1 - p], u + 1e-4}) {
            ASSERT_EQ(gdx__RemoveNurbSurfKnot(flags, s, x, 2, 1e10, &removed), 0);
            EXPECT_EQ(removed, 0) << x;
        }
        EXPECT_TRUE(SameSurf(s, ref));
        // With a tolerance that covers the moved point the knot goes.
        ASSERT_EQ(gdx__RemoveNurbSurfKnot(flags, s, u, 1, 1e-2, &removed), 0);
        EXPECT_EQ(removed, 1);
        EXPECT_LE(SurfGap(s, ref), 1e-2);
    }
}

// An accepted removal keeps a non-rational surface within tol / times per occurrence on
// a dense grid, for removals that move the surface; times above the multiplicity removes at most it.
TEST_F(RemoveSurfKnot, AcceptedRemovalStaysWithinTolerance)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> noise(-0.01, 0.01);
    int accepted = 0;
    for (int trial = 0; trial < 40; ++trial) {
        const int p = 1 + trial % 3;
        gdx_nurb_surf *s = Keep(bsp_test::RandomSurf(rng, {p, true, false, 2 * p + 4}, 2, model_));
        // A smooth net with noise over the Greville abscissae, so that some removals
        // pass and move the surface.
        auto greville = [](const double *U, int q, int i) {
            double g = 0.0;
            for (int k = 1; k <= q; ++k)
                g += U[i + k];
            return g / q;
        };
        for (int j = 0; j < s->num_of_v_ctrl_pts; ++j)
            for (int i = 0; i < s->num_of_u_ctrl_pts; ++i) {
                double *P = s->ctrl_pts[j] + 4 * i;
                P[0] = greville(s->u_knots, p, i);
                P[1] = greville(s->v_knots, 2, j);
                P[2] = 0.3 * std::sin(3.0 * P[0]) * std::cos(2.0 * P[1]) + noise(rng);
            }
        gdx_nurb_surf *ref = Copy(s);
        const double u = s->u_knots[p + 1 + trial % (s->num_of_u_ctrl_pts - p - 1)];
        const int mult = static_cast<int>(std::count(s->u_knots, s->u_knots + s->num_of_u_knots, u));
        const double tol = 0.2;
        int removed = -1;
        ASSERT_EQ(gdx__RemoveNurbSurfKnot(GDX_REMOVE_U_KNOT, s, u, mult + 1, tol, &removed), 0);
        EXPECT_LE(removed, mult);
        EXPECT_EQ(s->num_of_v_ctrl_pts, ref->num_of_v_ctrl_pts);
        if (removed > 0) {
            ++accepted;
            // Each removal moves the surface by at most tol / (mult + 1).
            EXPECT_LE(SurfGap(s, ref), tol * removed / (mult + 1.0) * (1 + 1e-12)) << "trial " << trial;
        }
    }
    EXPECT_GT(accepted, 5);
}

TEST_F(RemoveSurfKnot, WorkingCopyThatCannotBeAllocatedChangesNothing)
{
    std::mt19937 rng(9);
    gdx_nurb_surf *s = Keep(bsp_test::RandomSurf(rng, {2, true, false, 7}, 2, model_));
    const double u = FreeValue(s->u_knots, s->num_of_u_knots);
    ASSERT_EQ(gdx__InsertNurbSurfKnot(GDX_INSERT_U_KNOT, s, u, 1, nullptr), 0);
    gdx_nurb_surf *ref = Copy(s);
    int removed = -1;
    {
        bsp_test::FailingHeap fail(bsp_test::FailingHeap::WORK, 0);
        EXPECT_EQ(gdx__RemoveNurbSurfKnot(GDX_REMOVE_U_KNOT, s, u, 1, 1e-9, &removed), GDX_NOMEMORY);
    }
    EXPECT_EQ(removed, 0);
    EXPECT_TRUE(SameSurf(s, ref));
}

} // namespace
