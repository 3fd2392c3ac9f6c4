// Tests of the seam helpers of projected loops: the seam test of the newest step, the
// unwrapping of runs crossing a u seam, a v seam or both onto the doubled interval (with
// the seam jump of a loop that runs around the surface), and the straightening of
// nearly straight runs (checked for collinearity and against the cylinder's closed form).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "gdx_approx_private.h"
#include "gdx_facet_private.h"
#include "gdx_iso_support.h"
#include "gdx_private.h"
#include "mpm.h"

namespace {

using gdx_curve_test::LastCode;

struct UV {
    double u, v;
};

class Seam : public gdx_iso_test::IsoModel {
protected:
    void TearDown() override
    {
        gdx__HeapRealloc = std::realloc;
        IsoModel::TearDown();
    }
    // Stores the run as the loop's points from 0 on; the last entry is the newest point,
    // stored at num_points but not counted. Model point k is (k, 10 k, 100 k), so that
    // moved and copied points can be told apart.
    static void Load(const std::vector<UV> &run)
    {
        const int n = static_cast<int>(run.size());
        Ws()->num_points = 0;
        ASSERT_EQ(gdx__ApproxEnsureCapacity(0, n), 0);
        for (int k = 0; k < n; ++k) {
            Ws()->parms[k][0] = run[k].u;
            Ws()->parms[k][1] = run[k].v;
            Ws()->points[k][0] = k;
            Ws()->points[k][1] = 10.0 * k;
            Ws()->points[k][2] = 100.0 * k;
        }
        Ws()->num_points = n - 1;
    }
    // Values of direction dir of points 0 .. num_points (the newest included).
    static std::vector<double> Values(int dir)
    {
        std::vector<double> out;
        for (int k = 0; k <= Ws()->num_points; ++k)
            out.push_back(Ws()->parms[k][dir]);
        return out;
    }
    static double ModelTag(int k) { return Ws()->points[k][0]; }
    // Stores a counted run (no newest point).
    static void LoadRun(const std::vector<UV> &run)
    {
        std::vector<UV> with_newest = run;
        with_newest.push_back({0.5, 0.5});
        Load(with_newest);
    }
};

// ---- the seam test ----

TEST_F(Seam, NewestStepCrossesTheSeamByTheSideAndDistanceOfItsValues)
{
    struct Case {
        const char *what;
        int uc, vc;
        UV prev, cur;
        int cross_u, cross_v;
    } cases[] = {
        {"0.95 -> 0.05 across the u seam", 1, 0, {0.95, 0.3}, {0.05, 0.3}, 1, 0},
        {"0.05 -> 0.95 across the u seam", 1, 0, {0.05, 0.3}, {0.95, 0.3}, 1, 0},
        {"0.6 -> 0.4 within the square", 1, 0, {0.6, 0.3}, {0.4, 0.3}, 0, 0},
        {"0.3 -> 0.9, sides differ by more than half", 1, 0, {0.3, 0.3}, {0.9, 0.3}, 1, 0},
        {"1.2 -> 0.9 back across from beyond", 1, 0, {1.2, 0.3}, {0.9, 0.3}, 1, 0},
        {"1.8 -> 0.1 from the far end of the doubled interval", 1, 0, {1.8, 0.3}, {0.1, 0.3}, 1, 0},
        {"1.2 -> 0.1, a short step seen from beyond", 1, 0, {1.2, 0.3}, {0.1, 0.3}, 0, 0},
        {"on the seam 1.0 -> 0.4", 1, 0, {1.0, 0.3}, {0.4, 0.3}, 1, 0},
        {"on the seam 0.0 -> 0.7", 1, 0, {0.0, 0.3}, {0.7, 0.3}, 1, 0},
        {"touching the seam and turning back 1.0 -> 0.9", 1, 0, {1.0, 0.3}, {0.9, 0.3}, 0, 0},
        {"u open: a u jump is no crossing", 0, 0, {0.95, 0.3}, {0.05, 0.3}, 0, 0},
        {"closed in u only, newest u above 1: nothing tested", 1, 0, {0.95, 0.9}, {1.1, 0.1}, 0, 0},
        {"closed in v only", 0, 1, {0.95, 0.9}, {0.05, 0.1}, 0, 1},
        {"closed both ways, both cross", 1, 1, {0.95, 0.9}, {0.05, 0.1}, 1, 1},
        {"closed both ways, newest u above 1: v alone", 1, 1, {1.5, 0.9}, {1.6, 0.1}, 0, 1},
        {"closed both ways, both newest values above 1", 1, 1, {0.95, 0.9}, {1.1, 1.1}, 0, 0},
        {"v tested whatever the newest v when u is", 1, 1, {0.3, 1.8}, {0.3, 1.9}, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Load({{0.5, 0.5}, c.prev, c.cur});
        int cu = -1, cv = -1;
        ASSERT_EQ(gdx__ApproxProjLoopSeamEnds(0, c.uc, c.vc, 0, 2, &cu, &cv), 0);
        EXPECT_EQ(cu, c.cross_u);
        EXPECT_EQ(cv, c.cross_v);
    }
    // The loop's first point never crosses, whatever the point before it holds.
    Load({{0.95, 0.95}, {0.05, 0.05}});
    int cu = -1, cv = -1;
    ASSERT_EQ(gdx__ApproxProjLoopSeamEnds(0, 1, 1, 1, 1, &cu, &cv), 0);
    EXPECT_EQ(cu, 0);
    EXPECT_EQ(cv, 0);
}

// ---- unwrapping ----

// Every value after the unwrapping stands for its value before it (the same point of
// the closed direction, w and w - 1 alike, 0 and 1 alike), and consecutive values on the
// doubled interval differ by less than half a period.
void ExpectContinuousRepresentation(const std::vector<double> &before, const std::vector<double> &after)
{
    ASSERT_EQ(before.size(), after.size());
    for (size_t k = 0; k < after.size(); ++k) {
        const double r = std::fmod(after[k] - before[k] + 4.0, 1.0);
        EXPECT_TRUE(r < 1e-12 || r > 1.0 - 1e-12) << "value " << k << ": " << before[k] << " -> " << after[k];
        if (k > 0) {
            EXPECT_LT(std::fabs(after[k] - after[k - 1]), 0.5) << "step " << k;
        }
    }
}

TEST_F(Seam, RunsCrossingASeamAreUnwrappedOntoTheDoubledInterval)
{
    struct Case {
        const char *what;
        int uc, vc, cross_u, cross_v;
        std::vector<UV> run;
        std::vector<double> u, v; // expected, newest included
    } cases[] = {
        // Up across the u seam: the step after the seam point goes on beyond 1.
        {"up across u",
         1, 0, 1, 0,
         {{0.8, 0.5}, {0.9, 0.5}, {0.95, 0.5}, {1.0, 0.5}, {0.05, 0.5}},
         {0.8, 0.9, 0.95, 1.0, 1.05},
         {0.5, 0.5, 0.5, 0.5, 0.5}},
        // Down across the u seam from the seam point at 0: the run behind it goes one
        // period up, so that it reaches the seam from above.
        {"down across u",
         1, 0, 1, 0,
         {{0.2, 0.5}, {0.1, 0.5}, {0.0, 0.5}, {0.9, 0.5}},
         {1.2, 1.1, 1.0, 0.9},
         {0.5, 0.5, 0.5, 0.5}},
        // The same down the v seam of a surface closed in v only.
        {"down across v",
         0, 1, 0, 1,
         {{0.5, 0.3}, {0.5, 0.2}, {0.5, 0.1}, {0.5, 0.0}, {0.5, 0.9}},
         {0.5, 0.5, 0.5, 0.5, 0.5},
         {1.3, 1.2, 1.1, 1.0, 0.9}},
        // Across both seams at once: each direction is unwrapped on its own.
        {"up across u and down across v",
         1, 1, 1, 1,
         {{0.8, 0.3}, {0.9, 0.2}, {0.95, 0.1}, {1.0, 0.0}, {0.05, 0.9}},
         {0.8, 0.9, 0.95, 1.0, 1.05},
         {1.3, 1.2, 1.1, 1.0, 0.9}},
        // The projection put the seam point on the lower copy: it moves to 1.0.
        {"newest on the lower copy", 1, 0, 1, 0, {{0.8, 0.5}, {0.9, 0.5}, {0.0, 0.5}}, {0.8, 0.9, 1.0}, {0.5, 0.5, 0.5}},
        {"newest on the lower copy, negative zero",
         1, 0, 1, 0,
         {{0.8, 0.5}, {0.9, 0.5}, {-0.0, 0.5}},
         {0.8, 0.9, 1.0},
         {0.5, 0.5, 0.5}},
        // Touching the seam and turning back: nothing moves.
        {"touching at 1", 1, 0, 0, 0, {{0.8, 0.5}, {0.9, 0.5}, {1.0, 0.5}, {0.9, 0.5}}, {0.8, 0.9, 1.0, 0.9}, {0.5, 0.5, 0.5, 0.5}},
        {"touching at 0", 1, 0, 0, 0, {{0.2, 0.5}, {0.1, 0.5}, {0.0, 0.5}, {0.1, 0.5}}, {0.2, 0.1, 0.0, 0.1}, {0.5, 0.5, 0.5, 0.5}},
        // Running along the seam at u = 1: no u step moves anything.
        {"along the u seam",
         1, 0, 0, 0,
         {{1.0, 0.1}, {1.0, 0.2}, {1.0, 0.3}, {1.0, 0.4}},
         {1.0, 1.0, 1.0, 1.0},
         {0.1, 0.2, 0.3, 0.4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.run);
        std::vector<double> u0 = Values(0), v0 = Values(1);
        const int n = Ws()->num_points;
        int uw = 0, vw = 0;
        ASSERT_EQ(gdx__ApproxProjLoopUnwrapSeam(0, c.uc, c.vc, c.cross_u, c.cross_v, 0, &Ws()->num_points, &uw, &vw),
                  0);
        EXPECT_EQ(Ws()->num_points, n);
        EXPECT_EQ(uw, 0);
        EXPECT_EQ(vw, 0);
        EXPECT_EQ(Values(0), c.u);
        EXPECT_EQ(Values(1), c.v);
        if (c.uc)
            ExpectContinuousRepresentation(u0, Values(0));
        if (c.vc)
            ExpectContinuousRepresentation(v0, Values(1));
        for (int k = 0; k <= n; ++k)
            EXPECT_EQ(ModelTag(k), k);
    }
}

TEST_F(Seam, NothingMovesAtTheLoopsFirstPointOrInAnOpenDirection)
{
    Load({{0.9, 0.9}, {0.0, 0.0}});
    int uw = 0, vw = 0;
    ASSERT_EQ(gdx__ApproxProjLoopUnwrapSeam(0, 1, 1, 1, 1, 1, &Ws()->num_points, &uw, &vw), 0);
    EXPECT_EQ(Values(0), (std::vector<double>{0.9, 0.0}));
    EXPECT_EQ(Values(1), (std::vector<double>{0.9, 0.0}));
    ASSERT_EQ(gdx__ApproxProjLoopUnwrapSeam(0, 0, 0, 1, 1, 0, &Ws()->num_points, &uw, &vw), 0);
    EXPECT_EQ(Values(0), (std::vector<double>{0.9, 0.0}));
    EXPECT_EQ(Values(1), (std::vector<double>{0.9, 0.0}));
}

// A loop around the cylinder in u: from 0.2 up through the seam (1.0) on beyond 1, and
// back to the seam at 1.0 from 1.8. The second passage gets the seam jump 2.0 -> 1.0: the
// point on the seam is doubled, its first copy ending the lap at 2.0.
const std::vector<UV> kLap = {{0.2, 0.5}, {0.5, 0.5}, {0.8, 0.5}, {1.0, 0.5}, {1.1, 0.5},
                              {1.4, 0.5}, {1.8, 0.5}, {1.0, 0.5}, {0.1, 0.5}};

TEST_F(Seam, ALoopRunningAroundTheSurfaceGetsASeamJumpAndItsWrapFlag)
{
    Load(kLap);
    int uw = 0, vw = 0;
    ASSERT_EQ(gdx__ApproxProjLoopUnwrapSeam(0, 1, 0, 1, 0, 0, &Ws()->num_points, &uw, &vw), 0);
    EXPECT_EQ(uw, 1);
    EXPECT_EQ(vw, 0);
    ASSERT_EQ(Ws()->num_points, 9);
    EXPECT_EQ(Values(0), (std::vector<double>{0.2, 0.5, 0.8, 1.0, 1.1, 1.4, 1.8, 2.0, 1.0, 1.1}));
    EXPECT_EQ(Values(1), std::vector<double>(10, 0.5));
    // The jump's two points are one model point; the newest point moved up one place.
    const std::vector<double> tags = {0, 1, 2, 3, 4, 5, 6, 7, 7, 8};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(ModelTag(k), tags[k]) << k;
}

TEST_F(Seam, TheSeamJumpGrowsAWorkspaceThatHoldsOnlyTheNewestPoint)
{
    // Nine points fill the arrays exactly: the inserted point needs a tenth place.
    while (gdx_ApproxWorkspaceStack)
        gdx_FreeApproxWorkspace();
    eam_Desc desc{};
    ASSERT_EQ(gdx__ApproxListSpec(0, &desc), 0);
    ASSERT_EQ(gdx_NewApproxWorkspace(GDX_APPROX_NESTED, 9, 4, 0, &desc), 0);
    ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
    Load(kLap);
    ASSERT_EQ(Ws()->capacity, 9);
    int uw = 0, vw = 0;
    ASSERT_EQ(gdx__ApproxProjLoopUnwrapSeam(0, 1, 0, 1, 0, 0, &Ws()->num_points, &uw, &vw), 0);
    EXPECT_GE(Ws()->capacity, 10);
    EXPECT_EQ(Values(0), (std::vector<double>{0.2, 0.5, 0.8, 1.0, 1.1, 1.4, 1.8, 2.0, 1.0, 1.1}));
}

TEST_F(Seam, AFailedGrowthInsertsNothingAndKeepsTheChangesBeforeIt)
{
    while (gdx_ApproxWorkspaceStack)
        gdx_FreeApproxWorkspace();
    eam_Desc desc{};
    ASSERT_EQ(gdx__ApproxListSpec(0, &desc), 0);
    ASSERT_EQ(gdx_NewApproxWorkspace(GDX_APPROX_NESTED, 9, 4, 0, &desc), 0);
    ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
    Load(kLap);
    gdx__HeapRealloc = [](void *, std::size_t) -> void * { return nullptr; };
    int uw = 0, vw = 0;
    EXPECT_EQ(gdx__ApproxProjLoopUnwrapSeam(0, 1, 0, 1, 0, 0, &Ws()->num_points, &uw, &vw), GDX_NOMEMORY);
    gdx__HeapRealloc = std::realloc;
    EXPECT_EQ(Ws()->num_points, 8);
    // The newest step was unwrapped before the growth.
    EXPECT_EQ(Values(0), (std::vector<double>{0.2, 0.5, 0.8, 1.0, 1.1, 1.4, 1.8, 1.0, 1.1}));
}

// ---- straightening ----

// Twice the area of the triangle (a, b, c).
double Cross(UV a, UV b, UV c) { return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u); }

std::vector<UV> Parms(int first)
{
    std::vector<UV> out;
    for (int k = first; k < gdx_ApproxWorkspaceStack->num_points; ++k)
        out.push_back({gdx_ApproxWorkspaceStack->parms[k][0], gdx_ApproxWorkspaceStack->parms[k][1]});
    return out;
}


TEST_F(Seam, ANearlyStraightRunIsMovedOntoALineAndItsModelPointsOntoTheSurface)
{
    const double r = 2.0, top = 5.0;
    db_ptr cyl = Cylinder(r, top);
    const double tol = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    // Mostly along v; u wanders by 3e-6 about a line of slope 0.002 (du 1e-3, so the
    // acceptance radius is tol / du = 1e-5).
    std::vector<UV> run;
    const double wobble[] = {0.0, 3e-6, -3e-6, 2e-6, -2e-6, 0.0};
    for (int k = 0; k < 6; ++k)
        run.push_back({0.5 + 0.0002 * k + wobble[k], 0.1 + 0.1 * k});
    LoadRun(run);
    ASSERT_EQ(gdx__ApproxProjLoopStraighten(0, cyl, 1, 0, 0, tol), 0);

    const std::vector<UV> out = Parms(0);
    ASSERT_EQ(out.size(), 6u);
    // Every point within the parameter tolerance of one line (the first one, whose foot
    // lies that near, keeps its u); before, they wandered 3e-6 off it.
    const double len = std::hypot(out[4].u - out[1].u, out[4].v - out[1].v);
    for (int k = 0; k < 6; ++k)
        EXPECT_LE(std::fabs(Cross(out[1], out[4], out[k])) / len, tol) << k;
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(out[k].v, run[k].v, 1e-8) << k;
        EXPECT_NEAR(out[k].u, run[k].u, 1e-5) << k;
        // Moved by more than the parameter tolerance: evaluated again on the cylinder.
        if (std::hypot(out[k].u - run[k].u, out[k].v - run[k].v) > tol) {
            const double a = 2.0 * std::numbers::pi * out[k].u;
            EXPECT_NEAR(Ws()->points[k][0], r * std::cos(a), 1e-12) << k;
            EXPECT_NEAR(Ws()->points[k][1], r * std::sin(a), 1e-12) << k;
            EXPECT_NEAR(Ws()->points[k][2], top * out[k].v, 1e-12) << k;
        } else {
            EXPECT_EQ(ModelTag(k), k);
        }
    }
}

TEST_F(Seam, StraighteningKeepsTheSquaresEdgesAndStaysInsideAnOpenDirection)
{
    db_ptr cyl = Cylinder(1.0, 1.0);
    const double tol = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    // Along u near v = 1; the fitted line rises by 2e-6 a step and leaves the square at
    // the far end (1 + 2e-7). Point 3 lies exactly on the edge v = 1, point 0 on the seam.
    const std::vector<UV> run = {{1.0, 1 - 8e-6}, {1.1, 1 - 6e-6}, {1.2, 1 - 4e-6}, {1.3, 1.0}, {1.4, 1 - 1e-6}};
    for (const int vc : {0, 1}) {
        SCOPED_TRACE(vc ? "closed in v" : "open in v");
        LoadRun(run);
        ASSERT_EQ(gdx__ApproxProjLoopStraighten(0, cyl, 1, vc, 0, tol), 0);
        const std::vector<UV> out = Parms(0);
        EXPECT_EQ(out[0].u, 1.0);
        EXPECT_EQ(out[3].v, 1.0);
        double vmax = 0.0;
        for (const UV &p : out)
            vmax = std::max(vmax, p.v);
        if (vc)
            EXPECT_GT(vmax, 1.0);
        else
            EXPECT_LE(vmax, 1.0);
    }
}

TEST_F(Seam, StraighteningKeepsExactSeamValuesWhereTheFootWouldMoveThem)
{
    db_ptr cyl = Cylinder(1.0, 1.0);
    const double tol = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    // Diagonal runs of extent 0.04 (acceptance radius 2.5e-7) whose last point lies
    // 1e-7 off the diagonal in v: its foot would move its u by about 5e-8, more than the
    // parameter tolerance. Its u stays exact; its v goes onto the line.
    auto diagonal = [](double u0, double du, double last_u, double dv_off) {
        std::vector<UV> run;
        for (int k = 0; k < 4; ++k)
            run.push_back({u0 + du * k, 0.3 + 0.01 * k});
        run.push_back({last_u, 0.34 + dv_off});
        return run;
    };
    struct Case {
        const char *what;
        std::vector<UV> run;
    } cases[] = {
        {"up to the seam at 1.0", diagonal(0.96, 0.01, 1.0, 1e-7)},
        {"up to the end of the doubled interval at 2.0", diagonal(1.96, 0.01, 2.0, 1e-7)},
        {"down to the seam at 0.0", diagonal(0.04, -0.01, 0.0, -1e-7)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LoadRun(c.run);
        ASSERT_EQ(gdx__ApproxProjLoopStraighten(0, cyl, 1, 0, 0, tol), 0);
        const UV last = Parms(0)[4];
        EXPECT_EQ(last.u, c.run[4].u);
        EXPECT_GT(std::fabs(last.v - c.run[4].v), 1e-8);
    }
}

TEST_F(Seam, RunsWithoutALineOrPointsNearItAreLeftAlone)
{
    db_ptr cyl = Cylinder(1.0, 1.0);
    const double tol = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    struct Case {
        const char *what;
        std::vector<UV> run;
    } cases[] = {
        {"one point", {{0.3, 0.4}}},
        {"one place twice", {{0.3, 0.4}, {0.3, 0.4}}},
        {"exactly on an iso line", {{0.3, 0.1}, {0.3, 0.2}, {0.3, 0.3}, {0.3, 0.4}}},
        {"a corner, far beyond the acceptance radius", {{0.1, 0.1}, {0.2, 0.1}, {0.3, 0.1}, {0.3, 0.2}, {0.3, 0.3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LoadRun(c.run);
        ASSERT_EQ(gdx__ApproxProjLoopStraighten(0, cyl, 1, 0, 0, tol), 0);
        const std::vector<UV> out = Parms(0);
        ASSERT_EQ(out.size(), c.run.size());
        for (size_t k = 0; k < out.size(); ++k) {
            EXPECT_EQ(out[k].u, c.run[k].u) << k;
            EXPECT_EQ(out[k].v, c.run[k].v) << k;
            EXPECT_EQ(ModelTag(static_cast<int>(k)), static_cast<double>(k));
        }
    }
}

TEST_F(Seam, WithoutParametersEachHelperRefuses)
{
    // A workspace of model points only.
    while (gdx_ApproxWorkspaceStack)
        gdx_FreeApproxWorkspace();
    eam_Desc desc{};
    ASSERT_EQ(gdx__ApproxListSpec(0, &desc), 0);
    ASSERT_EQ(gdx_NewApproxWorkspace(GDX_APPROX_NESTED, -1, -1, 0, &desc), 0);
    ASSERT_EQ(Ws()->parms, nullptr);
    int cu = -1, cv = -1, n = 1, uw = 0, vw = 0;
    EXPECT_EQ(gdx__ApproxProjLoopSeamEnds(0, 1, 1, 0, 1, &cu, &cv), GDX_NOAPPROXDATA);
    EXPECT_EQ(cu, 0);
    EXPECT_EQ(cv, 0);
    EXPECT_EQ(gdx__ApproxProjLoopUnwrapSeam(0, 1, 1, 1, 1, 0, &n, &uw, &vw), GDX_NOAPPROXDATA);
    EXPECT_EQ(gdx__ApproxProjLoopStraighten(0, Cylinder(1, 1), 1, 0, 0, 1e-8), GDX_NOAPPROXDATA);
    EXPECT_EQ(LastCode(), GDX_NOAPPROXDATA);
}

} // namespace
