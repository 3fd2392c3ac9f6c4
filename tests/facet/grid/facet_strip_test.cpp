// Tests of the strip stitching: the cells of the strips between two columns cover the
// region between them exactly, all with one orientation and none degenerate; several
// chains per column leave the gaps between them open; strips of one pair are withdrawn;
// negated chain ends are restored; the cursors name the next column pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "gdx_approx_support.h"
#include "gdx_facet_private.h"

namespace {

class Strips : public ApproxFixture {
protected:
    void SetUp() override
    {
        ApproxFixture::SetUp();
        ASSERT_EQ(Open(), 0);
        ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
        ASSERT_EQ(gdx__ApproxAllocStrips(), 0);
    }

    // Writes a column of chains at u (each chain its v values, rising) straight into the
    // workspace; returns its first chain.
    static int Column(double u, const std::vector<std::vector<double>> &chains)
    {
        gdx_ApproxWorkspace *ws = Top();
        const int first = ws->num_chains;
        for (const auto &chain : chains) {
            EXPECT_EQ(gdx__ApproxEnsureCapacity(0, static_cast<int>(chain.size())), 0);
            for (double v : chain) {
                const int k = ws->num_points++;
                ws->points[k][0] = u;
                ws->points[k][1] = v;
                ws->points[k][2] = 0.0;
                ws->parms[k][0] = u;
                ws->parms[k][1] = v;
            }
            EXPECT_EQ(gdx__ApproxEndChain(), 0);
        }
        return first;
    }

    struct Stitched {
        int status = 0;
        std::vector<std::vector<int>> cells; // point indices of each cell's polygon
        int left_point, right_point, left_chain, right_chain;
    };
    // Stitches the columns starting at chains lc and rc with all flags 1 (or the given ones).
    static Stitched Stitch(int lc, int rc, double dv, std::vector<int> lf = {}, std::vector<int> rf = {})
    {
        gdx_ApproxWorkspace *ws = Top();
        if (lf.empty())
            lf.assign(2 * (rc - lc), 1);
        if (rf.empty())
            rf.assign(2 * (ws->num_chains - rc), 1);
        Stitched s;
        s.left_chain = lc;
        s.right_chain = rc;
        s.left_point = lc == 0 ? 0 : std::abs(ws->chain_ends[lc - 1]);
        s.right_point = std::abs(ws->chain_ends[rc - 1]);
        const int pairs0 = ws->num_pairs, strips0 = ws->num_strips;
        s.status = gdx__FacetTriangulateStrip(&s.left_point, &s.right_point, &s.left_chain, &s.right_chain, dv,
                                              lf.data(), rf.data(), 0, 0);
        int from = pairs0;
        for (int k = strips0; k < ws->num_strips; ++k) {
            const int to = ws->strip_ends[k];
            for (int p = from; p + 1 < to; ++p) {
                const gdx_ApproxIndexPair a = ws->pairs[p], b = ws->pairs[p + 1];
                s.cells.push_back({a.first, b.first, b.second, a.second});
            }
            from = to;
        }
        EXPECT_EQ(from, ws->num_pairs) << "pairs outside any strip";
        return s;
    }

    // A fresh workspace with one chain at u = 0 and one at u = 1, stitched; every cell is
    // checked to cover the region between them.
    Stitched ZipOneChainEach(const std::vector<double> &left, const std::vector<double> &right)
    {
        TearDown();
        SetUp();
        const int lc = Column(0.0, {left});
        const int rc = Column(1.0, {right});
        const Stitched s = Stitch(lc, rc, 1e-6);
        ExpectCover(s, Between(0.0, left, 1.0, right));
        return s;
    }

    static double CellArea(const std::vector<int> &cell)
    {
        double a = 0.0;
        for (std::size_t k = 0; k < cell.size(); ++k) {
            const double *p = Top()->parms[cell[k]], *q = Top()->parms[cell[(k + 1) % cell.size()]];
            a += p[0] * q[1] - q[0] * p[1];
        }
        return 0.5 * a;
    }
    // Shoelace area of the region between a left chain at u0 and a right chain at u1
    // (both rising in v): up the left chain, down the right one.
    static double Between(double u0, const std::vector<double> &l, double u1, const std::vector<double> &r)
    {
        std::vector<std::array<double, 2>> poly;
        for (double v : l)
            poly.push_back({u0, v});
        for (auto it = r.rbegin(); it != r.rend(); ++it)
            poly.push_back({u1, *it});
        double a = 0.0;
        for (std::size_t k = 0; k < poly.size(); ++k) {
            const auto &p = poly[k], &q = poly[(k + 1) % poly.size()];
            a += p[0] * q[1] - q[0] * p[1];
        }
        return std::fabs(0.5 * a);
    }

    // Every cell has the same orientation and a positive area; the areas add up to want.
    static void ExpectCover(const Stitched &s, double want)
    {
        ASSERT_EQ(s.status, 0);
        double sum = 0.0;
        for (const auto &cell : s.cells) {
            const double a = CellArea(cell);
            EXPECT_LT(a, -1e-12) << "cell with points " << cell[0] << ", " << cell[1] << ", " << cell[2] << ", "
                                 << cell[3];
            sum += std::fabs(a);
        }
        EXPECT_NEAR(sum, want, 1e-12);
    }
};

TEST_F(Strips, OneChainEachIsZippedIntoOneStripCoveringTheRegionBetween)
{
    struct Case {
        const char *what;
        std::vector<double> left, right;
        int triangles;
    } cases[] = {
        {"equal chains", {0, 0.25, 0.5, 0.75, 1}, {0, 0.25, 0.5, 0.75, 1}, 0},
        {"one point more on the right", {0, 0.5, 1}, {0, 0.25, 0.5, 1}, 1},
        {"one point more on the left", {0, 0.3, 0.6, 1}, {0, 0.5, 1}, 1},
        {"a sparse left side", {0, 1}, {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1}, 9},
        {"shifted points", {0, 0.2, 0.45, 0.7, 1}, {0.1, 0.35, 0.6, 0.9}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Stitched s = ZipOneChainEach(c.left, c.right);
        EXPECT_EQ(Top()->num_strips, 1);
        if (c.triangles >= 0) {
            int tri = 0;
            for (const auto &cell : s.cells)
                tri += cell[0] == cell[1] || cell[2] == cell[3];
            EXPECT_EQ(tri, c.triangles);
        }
        // Every point of both chains is a corner of some cell.
        std::set<int> used;
        for (const auto &cell : s.cells)
            used.insert(cell.begin(), cell.end());
        EXPECT_EQ(static_cast<int>(used.size()), Top()->num_points);
        // The cursors name the next pair of columns: this right column and the next one.
        EXPECT_EQ(s.left_chain, 1); // the right column's one chain
        EXPECT_EQ(s.right_chain, Top()->num_chains);
        EXPECT_EQ(s.left_point, static_cast<int>(c.left.size()));
        EXPECT_EQ(s.right_point, Top()->num_points);
    }
}

// Columns that share the grid's v values, one with extra points between them (boundary
// points on an edge column): after each extra point the zip returns to the grid, so no
// cell spans more than one grid step; carrying the offset up the strip would shear every
// cell above the extra point.
TEST_F(Strips, AnExtraPointOnOneSideDoesNotShearTheCellsAboveIt)
{
    std::vector<double> grid;
    for (int k = 0; k <= 10; ++k)
        grid.push_back(0.1 * k);
    auto with = [&](std::vector<double> extra) {
        std::vector<double> v = grid;
        v.insert(v.end(), extra.begin(), extra.end());
        std::sort(v.begin(), v.end());
        return v;
    };
    struct Case {
        const char *what;
        std::vector<double> left, right;
    } cases[] = {
        {"one extra point on the left", with({0.15}), grid},
        {"extra points on the right", grid, with({0.12, 0.47, 0.81})},
        {"extra points on both sides", with({0.34, 0.66}), with({0.25, 0.58})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Stitched s = ZipOneChainEach(c.left, c.right);
        for (const auto &cell : s.cells) {
            double lo = 1e300, hi = -1e300;
            for (int p : cell) {
                lo = std::min(lo, Top()->parms[p][1]);
                hi = std::max(hi, Top()->parms[p][1]);
            }
            EXPECT_LE(hi - lo, 0.1 + 1e-12) << "cell from v = " << lo << " to " << hi;
        }
    }
}

TEST_F(Strips, ColumnsOfTwoChainsGiveTwoStripsAndLeaveTheHoleOpen)
{
    const std::vector<double> lo = {0, 0.1, 0.2, 0.3}, hi = {0.7, 0.85, 1};
    const std::vector<double> rlo = {0, 0.15, 0.3}, rhi = {0.7, 0.8, 0.9, 1};
    const int lc = Column(0.4, {lo, hi});
    const int rc = Column(0.6, {rlo, rhi});
    const Stitched s = Stitch(lc, rc, 1e-6, {-1, -1, -1, -1}, {-1, -1, -1, -1});
    ExpectCover(s, Between(0.4, lo, 0.6, rlo) + Between(0.4, hi, 0.6, rhi));
    EXPECT_EQ(Top()->num_strips, 2);
    for (const auto &cell : s.cells) {
        double v = 0.0;
        for (int k : cell)
            v += Top()->parms[k][1] / 4.0;
        EXPECT_TRUE(v < 0.3 || v > 0.7) << "a cell in the hole, centre v = " << v;
    }
}

TEST_F(Strips, AStripOfASinglePairIsWithdrawn)
{
    const int lc = Column(0.0, {{0.5}});
    const int rc = Column(1.0, {{0.5}});
    const Stitched s = Stitch(lc, rc, 1e-6);
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(Top()->num_pairs, 0);
    EXPECT_EQ(Top()->num_strips, 0);
}

TEST_F(Strips, ANegatedChainEndOnTheRightIsRestored)
{
    const int lc = Column(0.0, {{0, 0.4}, {0.6, 1}});
    const int rc = Column(1.0, {{0, 0.4}, {0.6, 1}});
    Top()->chain_ends[rc + 1] = -Top()->chain_ends[rc + 1];
    const Stitched s = Stitch(lc, rc, 1e-6, {-1, -1, -1, -1}, {-1, -1, -1, -1});
    ASSERT_EQ(s.status, 0);
    for (int c = 0; c < Top()->num_chains; ++c)
        EXPECT_GT(Top()->chain_ends[c], 0) << "chain " << c;
    // The columns stay balanced, so the restored chain is stitched as well.
    ExpectCover(s, 2 * 0.4);
}

TEST_F(Strips, WithoutParametersNothingIsStitched)
{
    ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_ONLY), 0);
    gdx_ApproxWorkspace *ws = Top();
    double *parms = &ws->parms[0][0];
    ws->parms = nullptr;
    int lp = 0, rp = 0, lc = 0, rc = 0;
    const int flags[2] = {1, 1};
    EXPECT_EQ(gdx__FacetTriangulateStrip(&lp, &rp, &lc, &rc, 1e-6, flags, flags, 0, 0), GDX_NOAPPROXDATA);
    ws->parms = reinterpret_cast<double (*)[2]>(parms);
}

} // namespace
