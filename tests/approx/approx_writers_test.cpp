// Tests of the writers of an approximation workspace: growth of the point and strip
// arrays, chain and strip ends, the point filter, the parameter stores, the copy-out, the
// merge of parameter lists and the nested opening.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "gdx_approx_support.h"
#include "mpm.h"

namespace {

using Writers = ApproxFixture;

int g_reallocs_allowed = 0;
void *FailingRealloc(void *block, std::size_t bytes)
{
    if (g_reallocs_allowed-- <= 0)
        return nullptr;
    return std::realloc(block, bytes);
}

// Points of a zigzag: no three in a row are collinear and none coincide, so the filter
// keeps every one.
void Zigzag(int i, double p[3])
{
    p[0] = i;
    p[1] = i % 2;
    p[2] = 0.5 * (i % 3);
}

TEST_F(Writers, GrowthKeepsPointsParametersAndChains)
{
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
    const int total = 50000;
    std::vector<int> capacities{Top()->capacity};
    for (int i = 0; i < total; ++i) {
        double p[3];
        Zigzag(i, p);
        ASSERT_EQ(gdx__ApproxAddCurvePoint(p, 0.001, i, 0.0, total), 0);
        if (i % 7 == 6) {
            ASSERT_EQ(gdx__ApproxEndChain(), 0);
        }
        if (Top()->capacity != capacities.back())
            capacities.push_back(Top()->capacity);
    }
    ASSERT_EQ(gdx__ApproxEndChain(), 0);
    // The increment starts at 2500 and doubles after every growth.
    EXPECT_EQ(capacities, (std::vector<int>{5000, 7500, 12500, 22500, 42500, 82500}));
    EXPECT_EQ(Top()->growth, 80000);
    ASSERT_EQ(Top()->num_points, total);
    for (int i = 0; i < total; ++i) {
        double p[3];
        Zigzag(i, p);
        ASSERT_EQ(Top()->points[i][0], p[0]);
        ASSERT_EQ(Top()->points[i][1], p[1]);
        ASSERT_EQ(Top()->points[i][2], p[2]);
        ASSERT_DOUBLE_EQ(Top()->parms[i][0], static_cast<double>(i) / total);
    }
    ASSERT_EQ(Top()->num_chains, (total + 6) / 7);
    for (int c = 0; c < Top()->num_chains; ++c)
        ASSERT_EQ(Top()->chain_ends[c], std::min(7 * (c + 1), total));
}

TEST_F(Writers, ChainAndStripEndsGrowByTheirOwnCounts)
{
    // Chains of one point and strips of one pair: far more than capacity/2 of each.
    ASSERT_EQ(Open(10, 4), 0);
    ASSERT_EQ(Top()->chain_capacity, 5);
    const int n = 3000;
    for (int i = 0; i < n; ++i) {
        double p[3];
        Zigzag(i, p);
        ASSERT_EQ(gdx__ApproxAppendPoint(p, 0.001), 0);
        ASSERT_EQ(gdx__ApproxEndChain(), 0);
        ASSERT_EQ(gdx__ApproxAddPair(i, i), 0);
        ASSERT_EQ(gdx__ApproxEndStrip(), 0);
    }
    ASSERT_EQ(Top()->num_chains, n);
    ASSERT_EQ(Top()->num_strips, n);
    ASSERT_EQ(Top()->num_pairs, n);
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(Top()->chain_ends[i], i + 1);
        ASSERT_EQ(Top()->strip_ends[i], i + 1);
        ASSERT_EQ(Top()->pairs[i].first, i);
    }
    // Closing again without new points or pairs adds nothing.
    ASSERT_EQ(gdx__ApproxEndChain(), 0);
    ASSERT_EQ(gdx__ApproxEndStrip(), 0);
    EXPECT_EQ(Top()->num_chains, n);
    EXPECT_EQ(Top()->num_strips, n);
    EXPECT_EQ(Top()->chain_start, n);
}

TEST_F(Writers, StripArraysAllocateThenDouble)
{
    ASSERT_EQ(Open(40, 10), 0);
    ASSERT_EQ(gdx__ApproxGrowStrips(), 0) << "allocates when there are none";
    EXPECT_EQ(Top()->pair_capacity, 40);
    EXPECT_GE(Top()->strip_capacity, 20);
    ASSERT_EQ(gdx__ApproxAllocStrips(), 0) << "nothing when they exist";
    EXPECT_EQ(Top()->pair_capacity, 40);
    ASSERT_EQ(gdx__ApproxGrowStrips(), 0);
    EXPECT_EQ(Top()->pair_capacity, 80);
    EXPECT_GE(Top()->strip_capacity, 40);
    // Reserving many pairs grows as often as needed.
    ASSERT_EQ(gdx__ApproxEnsurePairs(1000), 0);
    EXPECT_GE(Top()->pair_capacity, 1000);
    Top()->pairs[999].second = 7;
}

TEST_F(Writers, FailedGrowthKeepsTheWorkspaceConsistent)
{
    // The reallocation of points, of chain ends or of parameters fails in turn.
    for (int allowed = 0; allowed < 3; ++allowed) {
        SCOPED_TRACE(allowed);
        ASSERT_EQ(Open(8, 4), 0);
        ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
        for (int i = 0; i < 8; ++i) {
            double p[3];
            Zigzag(i, p);
            ASSERT_EQ(gdx__ApproxAddCurvePoint(p, 0.001, i, 0, 8), 0);
        }
        g_reallocs_allowed = allowed;
        gdx__HeapRealloc = FailingRealloc;
        double q[3] = {100, 5, 5};
        EXPECT_EQ(gdx__ApproxAppendPoint(q, 0.001), GDX_NOMEMORY);
        EXPECT_EQ(mpm_LastSeverity(), MPM_FATAL);
        gdx__HeapRealloc = std::realloc;
        EXPECT_EQ(Top()->capacity, 8);
        EXPECT_EQ(Top()->growth, 4);
        ASSERT_EQ(Top()->num_points, 8);
        for (int i = 0; i < 8; ++i) {
            double p[3];
            Zigzag(i, p);
            EXPECT_EQ(Top()->points[i][0], p[0]);
            EXPECT_DOUBLE_EQ(Top()->parms[i][0], i / 8.0);
        }
        // The workspace grows normally afterwards and pops cleanly.
        EXPECT_EQ(gdx__ApproxAppendPoint(q, 0.001), 0);
        EXPECT_EQ(Top()->capacity, 12);
        gdx_FreeApproxWorkspace();
    }
}

TEST_F(Writers, GrowthWithoutIncrementAndWithoutWorkspace)
{
    EXPECT_EQ(gdx__ApproxEnsureCapacity(0, 1), GDX_NOAPPROXDATA);
    EXPECT_EQ(gdx__ApproxEndChain(), GDX_NOAPPROXDATA);
    double p[3] = {0, 0, 0};
    EXPECT_EQ(gdx__ApproxAppendPoint(p, 0.001), GDX_NOAPPROXDATA);
    double out[1][3] = {{7, 7, 7}};
    EXPECT_EQ(gdx__CopyApproxPoints(0, out), 0);
    EXPECT_EQ(out[0][0], 7);

    ASSERT_EQ(Open(), 0);
    Top()->growth = 0;
    const mpm_MsgCode last = mpm_LastCode();
    EXPECT_EQ(gdx__ApproxGrowPoints(), GDX_NOREALLOC);
    EXPECT_EQ(mpm_LastCode(), last) << "NOREALLOC is returned, not issued";
    EXPECT_EQ(Top()->capacity, 5000);
    Top()->growth = 100;
    ASSERT_EQ(gdx__ApproxEnsureCapacity(0, 5301), 0);
    EXPECT_EQ(Top()->capacity, 5000 + 100 + 200 + 400);
    EXPECT_EQ(gdx__ApproxEnsureCapacity(0, 0x7FFFFFF0), GDX_NOMEMORY) << "a count beyond the limit is refused";
}

// One case of the point filter: the points appended (to a chain started at index 0), the
// tolerance, method and filter word, and the points that remain.
struct FilterCase {
    const char *name;
    std::vector<std::vector<double>> in;
    double tol;
    int method;
    int point_filter;
    std::vector<std::vector<double>> want;
};

TEST_F(Writers, PointFilter)
{
    const double z = 1e-14; // below ZERO_TOL
    const FilterCase cases[] = {
        {"three collinear evenly spaced", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0.001, 2, 1, {{0, 0, 0}, {2, 0, 0}}},
        {"collinear run of five", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, 0.001, 2, 1,
         {{0, 0, 0}, {4, 0, 0}}},
        {"a bend is kept", {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}, 0.001, 2, 1, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}},
        {"a turn back is not a run", {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}, 0.001, 2, 1, {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}},
        {"same point twice at the start", {{1, 2, 3}, {1, 2, 3 + z}}, 0.001, 2, 1, {{1, 2, 3}}},
        {"equal to the last of a longer chain overwrites", {{0, 0, 0}, {1, 1, 0}, {1, 1, z}}, 0.001, 2, 1,
         {{0, 0, 0}, {1, 1, z}}},
        {"no filter keeps duplicates", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, 0.001, 2, 0, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}},
        {"no filter still merges a run", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0.001, 2, 0, {{0, 0, 0}, {2, 0, 0}}},
        {"tolerance 0 under method 3 keeps a run", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0.0, 3, 1,
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
        // A step forward shorter than ZERO_TOL: a - b <= ZERO_TOL drops Q whatever the
        // tolerance, except where method 3 turns the merge off.
        {"tolerance 0 under another method discards", {{0, 0, 0}, {1, 0, 0}, {1 + 1e-14, 0, 0}}, 0.0, 2, 0,
         {{0, 0, 0}, {1, 0, 0}}},
        {"tolerance 0 under method 3 keeps a tiny step", {{0, 0, 0}, {1, 0, 0}, {1 + 1e-14, 0, 0}}, 0.0, 3, 0,
         {{0, 0, 0}, {1, 0, 0}, {1 + 1e-14, 0, 0}}},
        {"a small sag within tolerance merges", {{0, 0, 0}, {1, 0.0001, 0}, {2, 0, 0}}, 0.001, 2, 1,
         {{0, 0, 0}, {2, 0, 0}}},
        {"a sag beyond tolerance stays", {{0, 0, 0}, {1, 0.01, 0}, {2, 0, 0}}, 0.001, 2, 1,
         {{0, 0, 0}, {1, 0.01, 0}, {2, 0, 0}}},
    };
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Open(), 0);
        Top()->method = c.method;
        Top()->settings->point_filter = c.point_filter;
        for (const auto &p : c.in)
            ASSERT_EQ(gdx__ApproxAppendPoint(p.data(), c.tol), 0);
        EXPECT_EQ(Points(), c.want);
        gdx_FreeApproxWorkspace();
    }

    // The k = 2 rule: a chain whose two points coincide (written while the filter was
    // off) loses the second when a distinct third point arrives.
    ASSERT_EQ(Open(), 0);
    Top()->settings->point_filter = 0;
    const double a[3] = {0, 0, 0};
    const double b[3] = {0, 0, z};
    const double q[3] = {1, 1, 0};
    ASSERT_EQ(gdx__ApproxAppendPoint(a, 0.001), 0);
    ASSERT_EQ(gdx__ApproxAppendPoint(b, 0.001), 0);
    Top()->settings->point_filter = 1;
    ASSERT_EQ(gdx__ApproxAppendPoint(q, 0.001), 0);
    EXPECT_EQ(Points(), (std::vector<std::vector<double>>{{0, 0, 0}, {1, 1, 0}}));
}

TEST_F(Writers, PointFilterNeverLooksBackPastTheChainStart)
{
    ASSERT_EQ(Open(), 0);
    const double pts[][3] = {{0, 0, 0}, {1, 0, 0}};
    for (const auto &p : pts)
        ASSERT_EQ(gdx__ApproxAppendPoint(p, 0.001), 0);
    ASSERT_EQ(gdx__ApproxEndChain(), 0);
    // A new chain: a point collinear with the old chain, then the old chain's last point.
    const double next[][3] = {{2, 0, 0}, {1, 0, 0}};
    for (const auto &p : next)
        ASSERT_EQ(gdx__ApproxAppendPoint(p, 0.001), 0);
    EXPECT_EQ(Points(), (std::vector<std::vector<double>>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, 0}}));
}

// Distance of x from the segment a-b, from the closed form of the foot.
double SegmentDistance(const std::vector<double> &x, const std::vector<double> &a, const std::vector<double> &b)
{
    double ab[3], ax[3], len_sq = 0, dot = 0;
    for (int i = 0; i < 3; ++i) {
        ab[i] = b[i] - a[i];
        ax[i] = x[i] - a[i];
        len_sq += ab[i] * ab[i];
        dot += ax[i] * ab[i];
    }
    const double t = len_sq > 0 ? std::clamp(dot / len_sq, 0.0, 1.0) : 0.0;
    double d = 0;
    for (int i = 0; i < 3; ++i)
        d += (ax[i] - t * ab[i]) * (ax[i] - t * ab[i]);
    return std::sqrt(d);
}

// A run of merges bends the chord a little each time; however long the run, the chord
// that remains stays within the tolerance of every point it replaced. Gently curved
// runs (arcs and a cubic, sampled far finer than the tolerance needs), a step followed
// by a straight run, and a run that wobbles sideways just under the tolerance.
TEST_F(Writers, MergedChordStaysWithinToleranceOfEveryPointItReplaced)
{
    const double tol = 1e-3;
    struct Case {
        const char *name;
        int count;
        std::vector<double> (*at)(int i, int count);
        bool merges_most; // sampled so finely that most points must go
    };
    const Case cases[] = {
        {"arc of radius 10", 400,
         [](int i, int n) { const double t = 0.5 * i / n; return std::vector<double>{10 * std::cos(t), 10 * std::sin(t), 0}; }, true},
        {"arc of radius 1000, fine steps", 2000,
         [](int i, int n) { const double t = 0.01 * i / n; return std::vector<double>{1000 * std::cos(t), 1000 * std::sin(t), 1}; }, true},
        {"cubic", 1000,
         [](int i, int n) { const double t = 2.0 * i / n; return std::vector<double>{t, 0.01 * t * t * t, 0.003 * t}; }, true},
        // The merge judges each point it drops by a sag that halves across a straight
        // tail, so without a record of the run the chord would end almost 2 tol from
        // the corner.
        {"a small step, then straight", 100,
         [](int i, int) { return std::vector<double>{0.1 * i, i == 0 ? 0.0 : 0.0019, 0}; }, false},
        {"sideways wobble", 300,
         [](int i, int) { return std::vector<double>{0.1 * i, 0.0009 * ((i / 3) % 2), 0}; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Open(), 0);
        std::vector<std::vector<double>> in;
        for (int i = 0; i <= c.count; ++i) {
            in.push_back(c.at(i, c.count));
            ASSERT_EQ(gdx__ApproxAppendPoint(in.back().data(), tol), 0);
        }
        const std::vector<std::vector<double>> out = Points();
        ASSERT_GE(out.size(), 2u);
        if (c.merges_most) {
            EXPECT_LT(out.size(), in.size() / 4) << "fine samples still merge";
        }
        EXPECT_EQ(out.front(), in.front());
        EXPECT_EQ(out.back(), in.back());
        // The kept points are input points in order: each input point lies between two
        // consecutive kept ones and must be within tol of their chord.
        std::size_t j = 0;
        double worst = 0;
        for (const auto &p : in) {
            if (j + 1 < out.size() && p == out[j + 1])
                ++j;
            const std::size_t k = std::min(j + 1, out.size() - 1);
            worst = std::max(worst, SegmentDistance(p, out[j], out[k]));
        }
        EXPECT_LT(worst, tol);
        gdx_FreeApproxWorkspace();
    }
}

TEST_F(Writers, CurveParametersAreNormalisedAndClamped)
{
    struct Case {
        double t, t0, t1, want;
    };
    const Case cases[] = {
        {2.5, 2.0, 4.0, 0.25}, {1.0, 2.0, 4.0, 0.0}, {5.0, 2.0, 4.0, 1.0},
        {3.0, 3.0, 3.0, 0.0},  {3.0, 4.0, 2.0, 0.0}, {4.0, 2.0, 4.0, 1.0},
    };
    ASSERT_EQ(Open(), 0);
    // Point type 0 stores nothing.
    const double p0[3] = {0, 0, 0};
    ASSERT_EQ(gdx__ApproxAddCurvePoint(p0, 0.001, 0.5, 0, 1), 0);
    EXPECT_EQ(Top()->parms, nullptr);
    Top()->point_type = GDX_POINTS_AND_PARMS; // parms are allocated by the store itself
    int i = 1;
    for (const Case &c : cases) {
        double p[3];
        Zigzag(i, p);
        ASSERT_EQ(gdx__ApproxAddCurvePoint(p, 0.001, c.t, c.t0, c.t1), 0);
        ASSERT_NE(Top()->parms, nullptr);
        EXPECT_EQ(Top()->parms[i][0], c.want) << c.t << " in " << c.t0 << ".." << c.t1;
        ++i;
    }
    // A point merged into the last one leaves its parameter there.
    const double dup[3] = {Top()->points[i - 1][0], Top()->points[i - 1][1], Top()->points[i - 1][2]};
    ASSERT_EQ(gdx__ApproxAddCurvePoint(dup, 0.001, 3.0, 2.0, 4.0), 0);
    EXPECT_EQ(Top()->num_points, i);
    EXPECT_EQ(Top()->parms[i - 1][0], 0.5);
}

TEST_F(Writers, SurfaceParametersAreNormalisedAndSnapped)
{
    struct Case {
        double u, v, want_u, want_v;
    };
    // Range u 2..4, v -1..1.
    const Case cases[] = {
        {3.0, 0.0, 0.5, 0.5},
        {2.0 + 2e-17, -1.0 + 2e-17, 0.0, 0.0},       // 1e-17 after normalising: exactly 0
        {2.0 + 2 * 0.9999999999999999, 1.0, 1.0, 1.0}, // 0.9999999999999999: exactly 1
        {2.0 + 2 * 1.5, -1.0 + 2 * 1.25, 1.5, 1.25},   // across a seam: kept
        {1.0, -3.0, 0.0, 0.0},
    };
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
    int i = 0;
    for (const Case &c : cases) {
        double p[3];
        Zigzag(i, p);
        ASSERT_EQ(gdx__ApproxAddPointParms(p, 0.001, c.u, c.v, 2.0, -1.0, 4.0, 1.0), 0);
        EXPECT_EQ(Top()->parms[i][0], c.want_u) << c.u;
        EXPECT_EQ(Top()->parms[i][1], c.want_v) << c.v;
        ++i;
    }
    // An empty range stores 0.
    double p[3];
    Zigzag(i, p);
    ASSERT_EQ(gdx__ApproxAddPointParms(p, 0.001, 3.0, 3.0, 2.0, 5.0, 2.0, 5.0), 0);
    EXPECT_EQ(Top()->parms[i][0], 0.0);
    EXPECT_EQ(Top()->parms[i][1], 0.0);
}

TEST_F(Writers, CopyOutGivesEveryPoint)
{
    ASSERT_EQ(Open(16, 16), 0);
    for (int i = 0; i < 40; ++i) {
        double p[3];
        Zigzag(i, p);
        ASSERT_EQ(gdx__ApproxAppendPoint(p, 0.001), 0);
    }
    std::vector<double> out(40 * 3, -1.0);
    ASSERT_EQ(gdx__CopyApproxPoints(0, reinterpret_cast<double(*)[3]>(out.data())), 0);
    for (int i = 0; i < 40; ++i) {
        double p[3];
        Zigzag(i, p);
        EXPECT_EQ(out[3 * i + 1], p[1]);
        EXPECT_EQ(out[3 * i + 2], p[2]);
    }
}

// The merge by a different road: every value of the list, and every pair value that no
// list value lies within the tolerance of, sorted.
std::vector<double> BruteMerge(const std::vector<double> &col, const std::vector<double> &list, double tol)
{
    std::vector<double> out = list;
    for (double a : col)
        if (std::none_of(list.begin(), list.end(), [&](double b) { return std::fabs(a - b) <= tol; }))
            out.push_back(a);
    std::sort(out.begin(), out.end());
    return out;
}

double *HeapList(const std::vector<double> &v)
{
    if (v.empty())
        return nullptr;
    auto *p = static_cast<double *>(std::malloc(v.size() * sizeof(double)));
    std::copy(v.begin(), v.end(), p);
    return p;
}

TEST_F(Writers, MergeParmListAgainstABruteForceMerge)
{
    const double tol = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    {
        // u = {0, 0.5, 1} into {0.25, 0.5 + tol/2}.
        const double pairs[3][2] = {{0, 9}, {0.5, 9}, {1, 9}};
        int m = 2;
        double *list = HeapList({0.25, 0.5 + tol / 2});
        ASSERT_EQ(gdx__MergeParmList(3, pairs, 1, &m, &list), 0);
        EXPECT_EQ(std::vector<double>(list, list + m), (std::vector<double>{0, 0.25, 0.5 + tol / 2, 1}));
        std::free(list);
    }
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        // Values on a grid of step 1e-3 so that distinct values are far apart; a pair value
        // equal to a list value gets a jitter within the tolerance.
        std::vector<double> grid;
        for (int i = 0; i < 60; ++i)
            grid.push_back(i * 1e-3);
        std::vector<double> col, list;
        for (double g : grid) {
            const unsigned r = rng() % 4;
            if (r == 1 || r == 3)
                list.push_back(g);
            if (r == 2 || r == 3)
                col.push_back(r == 3 ? g + (static_cast<double>(rng() % 1000) / 1000 - 0.5) * tol : g);
        }
        const int column = round % 2 ? 1 : 2;
        std::vector<double> pairs;
        for (double a : col) {
            pairs.push_back(column == 1 ? a : -5.0);
            pairs.push_back(column == 1 ? -5.0 : a);
        }
        int m = static_cast<int>(list.size());
        double *heap = HeapList(list);
        ASSERT_EQ(gdx__MergeParmList(static_cast<int>(col.size()), reinterpret_cast<const double(*)[2]>(pairs.data()),
                                     column, &m, &heap),
                  0);
        ASSERT_EQ(std::vector<double>(heap, heap + m), BruteMerge(col, list, tol)) << "round " << round;
        std::free(heap);
    }
}

TEST_F(Writers, MergeParmListWithEmptyInputsAndShortMemory)
{
    const double pairs[2][2] = {{0.1, 0.3}, {0.2, 0.4}};
    int m = 0;
    double *list = nullptr;
    ASSERT_EQ(gdx__MergeParmList(2, pairs, 0, &m, &list), 0);
    EXPECT_EQ(std::vector<double>(list, list + m), (std::vector<double>{0.3, 0.4}));
    ASSERT_EQ(gdx__MergeParmList(0, nullptr, 1, &m, &list), 0);
    EXPECT_EQ(std::vector<double>(list, list + m), (std::vector<double>{0.3, 0.4}));

    gdx__HeapAlloc = [](std::size_t) -> void * { return nullptr; };
    EXPECT_EQ(gdx__MergeParmList(2, pairs, 1, &m, &list), GDX_NOMEMORY);
    gdx__HeapAlloc = std::malloc;
    EXPECT_EQ(std::vector<double>(list, list + m), (std::vector<double>{0.3, 0.4})) << "the old list stays";

    // Only the shrinking fails: the merged list is stored unshrunk.
    const double same[1][2] = {{0.3, 0}};
    g_reallocs_allowed = 0;
    gdx__HeapRealloc = FailingRealloc;
    EXPECT_EQ(gdx__MergeParmList(1, same, 1, &m, &list), GDX_NOMEMORY);
    gdx__HeapRealloc = std::realloc;
    EXPECT_EQ(std::vector<double>(list, list + m), (std::vector<double>{0.3, 0.4}));
    std::free(list);
}

TEST_F(Writers, NestedOpeningInherits)
{
    EXPECT_EQ(gdx__PushApproxWorkspace(), GDX_NOAPPROXDATA);
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(gdx_SetApproxMethod(GDX_NUM_OF_POINTS_PER_SEG), 0);
    ASSERT_EQ(gdx_SetApproxTolerance(0.0), 0);
    ASSERT_EQ(gdx_SetApproxPntsPerSeg(7), 0);
    ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
    ASSERT_EQ(gdx_SetApproxMeshFlag(1), 0);
    ASSERT_EQ(gdx_SetApproxWarnings(0), 0);
    Top()->settings->point_filter = 0;
    Top()->settings->edge_curve_flag = 0;
    gdx_ApproxWorkspace *outer = Top();

    ASSERT_EQ(gdx__PushApproxWorkspace(), 0);
    const gdx_ApproxWorkspace *ws = Top();
    EXPECT_EQ(ws->previous, outer);
    EXPECT_EQ(ws->method, 3);
    EXPECT_EQ(ws->tolerance, 0.0);
    EXPECT_EQ(ws->settings->u_pnts_per_seg, 7);
    EXPECT_EQ(ws->settings->v_pnts_per_seg, 7);
    EXPECT_EQ(ws->point_type, 2);
    EXPECT_NE(ws->parms, nullptr);
    EXPECT_EQ(ws->settings->edge_curve_flag, 0);
    EXPECT_EQ(ws->settings->mesh_flag, 0);
    EXPECT_EQ(ws->settings->warnings, 1);
    EXPECT_EQ(ws->settings->point_filter, 1);
    gdx_FreeApproxWorkspace();

    ASSERT_EQ(gdx_SetApproxMethod(GDX_NUM_OF_POINTS), 0);
    ASSERT_EQ(gdx_SetApproxNumPnts(33), 0);
    ASSERT_EQ(gdx__PushApproxWorkspace(), 0);
    EXPECT_EQ(Top()->method, 0);
    EXPECT_EQ(Top()->settings->num_u_points, 33);
    EXPECT_EQ(Top()->settings->num_v_points, 33);
    EXPECT_EQ(Top()->tolerance, 0.001);
    EXPECT_EQ(Depth(), 2);
}

} // namespace
