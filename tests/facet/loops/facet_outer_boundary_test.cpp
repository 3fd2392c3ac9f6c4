// Tests of the outer loop built on a surface closed in both directions: from the sides of
// the parameter square around holes, and across the seams around loops that reach or
// cross them (a touch, a loop straddling one seam, a loop around the corner of both), on
// a torus whose points are checked against its closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "facet_loop_support.h"
#include "gdx_facet_private.h"
#include "mpm.h"

namespace {

using namespace facet_loop_test;

constexpr double kR = 3.0, kr = 1.0;

// The torus of the fixture at normalised (u, v), folded into 0 .. 1: u turns round the
// tube, v about the axis z (clockwise seen from above, from the x axis).
Vec3 TorusAt(UV q)
{
    const double a = 2 * kPi * (q[0] > 1 ? q[0] - 1 : q[0]), b = 2 * kPi * (q[1] > 1 ? q[1] - 1 : q[1]);
    const double ring = kR + kr * std::cos(a);
    return {ring * std::cos(b), -ring * std::sin(b), kr * std::sin(a)};
}

// Joined loop arrays on the torus, as the boundary pass hands them over (malloc blocks).
struct Joined {
    int loops = 0, total = 0, outer = -7;
    int *sizes = nullptr;
    double *xyz = nullptr, *uv = nullptr;
    explicit Joined(const std::vector<std::vector<UV>> &ls)
    {
        for (const auto &l : ls)
            total += static_cast<int>(l.size());
        loops = static_cast<int>(ls.size());
        sizes = static_cast<int *>(std::malloc(sizeof(int) * (loops + 1)));
        xyz = static_cast<double *>(std::malloc(3 * sizeof(double) * (total + 1)));
        uv = static_cast<double *>(std::malloc(2 * sizeof(double) * (total + 1)));
        int i = 0;
        for (int k = 0; k < loops; ++k) {
            sizes[k] = static_cast<int>(ls[k].size());
            for (const UV &q : ls[k]) {
                const Vec3 p = TorusAt(q);
                xyz[3 * i] = p.x;
                xyz[3 * i + 1] = p.y;
                xyz[3 * i + 2] = p.z;
                uv[2 * i] = q[0];
                uv[2 * i + 1] = q[1];
                ++i;
            }
        }
    }
    ~Joined()
    {
        std::free(sizes);
        std::free(xyz);
        std::free(uv);
    }
    Chain Loop(int k) const
    {
        int offset = 0;
        for (int m = 0; m < k; ++m)
            offset += sizes[m];
        Chain c;
        for (int i = offset; i < offset + sizes[k]; ++i) {
            c.p.push_back({xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
            c.uv.push_back({uv[2 * i], uv[2 * i + 1]});
        }
        return c;
    }
};

double Area(const std::vector<UV> &loop)
{
    double a = 0;
    for (std::size_t i = 0; i + 1 < loop.size(); ++i)
        a += loop[i][0] * loop[i + 1][1] - loop[i + 1][0] * loop[i][1];
    return a / 2;
}

class OuterBoundary : public LoopModel {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoopModel::SetUp());
        torus_ = Torus(kR, kr);
        Tolerance(1e-3);
        // A chain of the caller's already in the workspace, which must stay as it was.
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(gdx__ApproxEnsureCapacity(0, 1), 0);
            Ws()->points[i][0] = 100 + i;
            Ws()->points[i][1] = Ws()->points[i][2] = 0;
            Ws()->parms[i][0] = Ws()->parms[i][1] = 0.5;
            ++Ws()->num_points;
        }
    }
    int Build(Joined &j, db_ptr surface = 0)
    {
        const int status = gdx__FacetBuildOuterBoundary(0, surface ? surface : torus_, &j.loops, &j.outer, &j.total,
                                                        &j.sizes, &j.xyz, &j.uv);
        EXPECT_EQ(Ws()->num_points, 3);
        EXPECT_EQ(Ws()->num_chains, 0);
        EXPECT_EQ(Ws()->point_type, GDX_POINTS_AND_PARMS);
        EXPECT_EQ(Ws()->points[2][0], 102.0);
        return status;
    }
    // The outer loop's checks: closed, inside the square, counter-clockwise with the area
    // given, every model point on the torus at its parameters, and every chord within the
    // tolerance of the iso line it follows on a side of the square.
    static void CheckOuter(const Chain &c, double area)
    {
        ASSERT_GE(c.size(), 5u);
        EXPECT_EQ(c.uv.front(), c.uv.back());
        std::vector<UV> q(c.uv.begin(), c.uv.end());
        EXPECT_NEAR(Area(q), area, 1e-12);
        for (std::size_t i = 0; i < c.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_GE(q[i][0], 0.0);
            EXPECT_LE(q[i][0], 1.0);
            EXPECT_GE(q[i][1], 0.0);
            EXPECT_LE(q[i][1], 1.0);
            EXPECT_LE(Dist(c.p[i], TorusAt(q[i])), 1e-12);
            if (i + 1 < c.size()) {
                EXPECT_FALSE(q[i] == q[i + 1]) << "no repeated point";
                const bool side = (q[i][0] == q[i + 1][0] && (q[i][0] == 0 || q[i][0] == 1)) ||
                                  (q[i][1] == q[i + 1][1] && (q[i][1] == 0 || q[i][1] == 1));
                if (side) {
                    const UV mid{(q[i][0] + q[i + 1][0]) / 2, (q[i][1] + q[i + 1][1]) / 2};
                    EXPECT_LE(SegmentDist(TorusAt(mid), c.p[i], c.p[i + 1]), 1e-3);
                }
            }
        }
    }
    db_ptr torus_ = 0;
};

// A clockwise square hole; cw(u0, v0, u1, v1).
std::vector<UV> Hole(double u0, double v0, double u1, double v1)
{
    return {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
}

TEST_F(OuterBoundary, HolesAwayFromTheSeamsGetTheSidesOfTheSquare)
{
    Joined j({Hole(0.2, 0.3, 0.4, 0.5), Hole(0.6, 0.6, 0.9, 0.8)});
    const Chain before = j.Loop(1);
    ASSERT_EQ(Build(j), 0);
    ASSERT_EQ(j.loops, 3);
    EXPECT_EQ(j.outer, 2);
    EXPECT_EQ(j.sizes[0] + j.sizes[1] + j.sizes[2], j.total);
    EXPECT_EQ(j.Loop(1).uv, before.uv) << "the holes are unchanged";
    const Chain outer = j.Loop(2);
    ASSERT_NO_FATAL_FAILURE(CheckOuter(outer, 1.0));
    EXPECT_EQ(outer.uv.front(), (UV{0, 0}));
    for (const UV corner : {UV{1, 0}, UV{1, 1}, UV{0, 1}})
        EXPECT_EQ(std::count(outer.uv.begin(), outer.uv.end(), corner), 1);
    // The sides are drawn to the tolerance: the bottom side, a circle of the tube, needs
    // at least the chords of a circle of its radius, the right side (the outer equator,
    // radius 4) more.
    EXPECT_GE(std::count_if(outer.uv.begin(), outer.uv.end(), [](UV q) { return q[1] == 0; }),
              gdx_iso_test::MinCircleCount(2 * kPi, kr, 1e-3) - 1);
    EXPECT_GE(std::count_if(outer.uv.begin(), outer.uv.end(), [](UV q) { return q[0] == 1; }),
              gdx_iso_test::MinCircleCount(2 * kPi, kR + kr, 1e-3) - 1);
}

TEST_F(OuterBoundary, LoopsReachingTheSeamsAreCutOutOfTheSquare)
{
    // A corner loop around (1, 1), clockwise, unwrapped past both seams.
    const std::vector<UV> corner{{0.8, 1.0},  {0.85, 1.15}, {1.0, 1.2}, {1.15, 1.15}, {1.2, 1.0},
                                 {1.15, 0.85}, {1.0, 0.8},  {0.85, 0.85}, {0.8, 1.0}};
    auto rotated = [](std::vector<UV> l, int k) {
        l.pop_back();
        std::rotate(l.begin(), l.begin() + k, l.end());
        l.push_back(l.front());
        return l;
    };
    struct Case {
        const char *what;
        std::vector<std::vector<UV>> loops;
        double area; // of the outer loop
        int left;    // loops kept behind it
        UV first;    // the outer loop's first point, or {-1, -1}
    } cases[] = {
        {"a loop touching u = 1 at one point", {{{1, 0.4}, {0.8, 0.3}, {0.7, 0.4}, {0.8, 0.5}, {1, 0.4}}}, 0.97, 0,
         {1, 0}},
        {"a hole touching u = 1 inside its run", {{{0.5, 0.5}, {1, 0.4}, {0.5, 0.3}, {0.5, 0.5}}}, 1.0, 1, {1, 0}},
        {"a loop straddling the u seam",
         {{{0.9, 0.3}, {0.9, 0.6}, {1.0, 0.6}, {1.1, 0.6}, {1.1, 0.3}, {1.0, 0.3}, {0.9, 0.3}}},
         0.94,
         0,
         {1, 0}},
        {"a loop straddling the v seam, with a hole beside it",
         {Hole(0.2, 0.2, 0.3, 0.3), {{0.3, 0.9}, {0.3, 1.0}, {0.3, 1.1}, {0.6, 1.1}, {0.6, 1.0}, {0.6, 0.9}, {0.3, 0.9}}},
         0.94,
         1,
         {1, 0}},
        {"a loop around the corner of both seams", {corner}, 1 - 0.0, 0, {0.8, 0}},
        {"the corner loop from another start", {rotated(corner, 3)}, 1 - 0.0, 0, {0.8, 0}},
    };
    const double corner_area = -Area(corner); // clockwise
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.first == UV{0.8, 0})
            c.area = 1 - corner_area;
        Joined j(c.loops);
        const std::vector<Chain> kept_before = [&] {
            std::vector<Chain> v;
            for (int k = 0; k < j.loops; ++k)
                v.push_back(j.Loop(k));
            return v;
        }();
        ASSERT_EQ(Build(j), 0);
        EXPECT_EQ(j.outer, 0);
        ASSERT_EQ(j.loops, 1 + c.left);
        int sum = 0;
        for (int k = 0; k < j.loops; ++k)
            sum += j.sizes[k];
        EXPECT_EQ(sum, j.total);
        const Chain outer = j.Loop(0);
        ASSERT_NO_FATAL_FAILURE(CheckOuter(outer, c.area));
        EXPECT_EQ(outer.uv.front(), c.first);
        if (c.left) {
            EXPECT_EQ(j.Loop(1).uv, kept_before[0].uv) << "a hole off the seams is kept as it was";
        }
    }
}

// Through the boundary pass on the torus (parameters 0 .. 2 pi both ways): the outer loop
// is chosen once all bounds are in, so a hole that comes first does not get the sides of
// the square while a real outer loop follows.
TEST_F(OuterBoundary, TheBoundaryPassChoosesTheOuterLoopOnceAllBoundsAreIn)
{
    struct Case {
        const char *what;
        std::vector<db_ptr> bounds;
        int loops, outer;
        double outer_area; // in the normalised square
    } cases[] = {
        {"a hole before the outer loop",
         {ParmLoop(torus_, {UvCircle({1.9, 1.9}, 0.6, false)}), ParmLoop(torus_, UvRect({0.6, 0.6}, {5.6, 5.6}))}, 2, 1,
         std::pow(5.0 / (2 * kPi), 2)},
        {"holes only",
         {ParmLoop(torus_, {UvCircle({1.9, 1.9}, 0.6, false)}), ParmLoop(torus_, {UvCircle({4.2, 4.0}, 0.5, false)})},
         3, 2, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db_ptr cbs = 0;
        ASSERT_EQ(gcr_CurveBoundedSurf2(0, 0, torus_, 0, 1, static_cast<int>(c.bounds.size()), c.bounds.data(),
                                        model_, &cbs),
                  0);
        void *record = nullptr;
        ASSERT_EQ(mda_Lock(0, cbs, &record), 0);
        int n = 0, total = 0, outer = -2, us = -1, vs = -1;
        int *counts = nullptr;
        double *uv = nullptr, *xyz = nullptr, lo[2], hi[2], ext[2], dev = 0;
        ASSERT_EQ(gdx__FacetApproxParmLoops(0, static_cast<const gdx_curve_bounded_surf *>(record), &n, &counts, &uv,
                                            &xyz, &total, &outer, &us, &vs, lo, hi, ext, &dev),
                  0);
        EXPECT_EQ(mda_Unlock(0, cbs), 0);
        EXPECT_EQ(n, c.loops);
        EXPECT_EQ(outer, c.outer);
        int offset = 0, sum = 0;
        for (int k = 0; k < n; ++k) {
            if (k < outer)
                offset += counts[k];
            sum += counts[k];
        }
        EXPECT_EQ(sum, total);
        std::vector<UV> loop;
        for (int i = offset; i < offset + counts[outer]; ++i)
            loop.push_back({uv[2 * i], uv[2 * i + 1]});
        EXPECT_NEAR(Area(loop), c.outer_area, 1e-9);
        std::free(counts);
        std::free(uv);
        std::free(xyz);
    }
}

TEST_F(OuterBoundary, Refusals)
{
    {
        // One seam crossing that the loop never comes back across: no pairs.
        Joined j({{{0.9, 0.5}, {1.0, 0.5}, {1.1, 0.5}, {1.1, 0.7}, {0.9, 0.7}, {0.9, 0.5}}});
        const int *sizes = j.sizes;
        EXPECT_EQ(Build(j), GDX_BADDATA);
        EXPECT_EQ(j.loops, 1);
        EXPECT_EQ(j.total, 6);
        EXPECT_EQ(j.sizes, sizes) << "the blocks are left as they were";
        EXPECT_EQ(j.sizes[0], 6);
    }
    {
        // A surface closed in u only.
        Joined j({Hole(0.2, 0.3, 0.4, 0.5)});
        EXPECT_EQ(Build(j, Cylinder(2, 3)), GDX_BADDATA);
        EXPECT_EQ(j.loops, 1);
    }
}

TEST(UVLoopSeamNeighbours, TheRunAlongASeamLineGivesItsEnds)
{
    struct Case {
        const char *what;
        std::vector<UV> loop;
        int index, c;
        double lo, hi; // slot written (the other slot stays -1)
        int slot;
    } cases[] = {
        {"a run along v = 0 inside the side", {{0.5, 0.5}, {0.3, 0}, {0.4, 0}, {0.6, 0}, {0.5, 0.5}}, 2, 1, 0.3, 0.6, 0},
        {"a run ending on the corner turns it", {{0.5, 0.5}, {0.3, 0}, {1.0, 0}, {0.5, 0.5}}, 1, 1, 0.0, 0.3, 0},
        {"a run beyond the seam folds", {{0.5, 0.5}, {1.2, 1}, {1.4, 1}, {0.5, 0.5}}, 2, 1, 0.2, 1.4, 1},
        {"a run along u = 1 walked round the loop's end", {{1, 0.3}, {0.5, 0.5}, {1, 0.7}, {1, 0.3}}, 0, 0, 0.3, 0.7, 1},
        {"off the seam lines nothing", {{0.5, 0.5}, {0.3, 0.2}, {0.5, 0.5}}, 1, 1, -1, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        double lo[2] = {-1, -1}, hi[2] = {-1, -1};
        const auto *uv = reinterpret_cast<const double(*)[2]>(c.loop.data());
        EXPECT_EQ(gdx__UVLoopSeamNeighbours(0, uv, static_cast<int>(c.loop.size()), c.index, c.c, lo, hi), 0);
        EXPECT_DOUBLE_EQ(lo[c.slot], c.lo);
        EXPECT_DOUBLE_EQ(hi[c.slot], c.hi);
        EXPECT_EQ(lo[1 - c.slot], -1);
    }
}

} // namespace
