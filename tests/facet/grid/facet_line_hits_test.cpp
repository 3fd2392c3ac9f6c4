// Tests of the grid-line hits: crossings, touching vertices, runs along the line, the
// wrap at a loop's first point, several loops, growth of the caller's arrays and their
// hand-back when growth fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "gdx_approx_support.h"
#include "gdx_facet_private.h"
#include "mpm.h"

namespace {

using Hits = ApproxFixture;

struct Loop {
    std::vector<double> uv; // closed: the last point repeats the first
};

Loop Closed(std::vector<double> pts)
{
    pts.push_back(pts[0]);
    pts.push_back(pts[1]);
    return {pts};
}
// The loop started at its k-th distinct point.
Loop Rotated(const Loop &loop, int k)
{
    const int n = static_cast<int>(loop.uv.size()) / 2 - 1;
    std::vector<double> pts;
    for (int i = 0; i < n; ++i) {
        pts.push_back(loop.uv[2 * ((i + k) % n)]);
        pts.push_back(loop.uv[2 * ((i + k) % n) + 1]);
    }
    return Closed(pts);
}
Loop Reversed(const Loop &loop)
{
    Loop r = loop;
    const int n = static_cast<int>(r.uv.size()) / 2;
    for (int i = 0; i < n / 2; ++i) {
        std::swap(r.uv[2 * i], r.uv[2 * (n - 1 - i)]);
        std::swap(r.uv[2 * i + 1], r.uv[2 * (n - 1 - i) + 1]);
    }
    return r;
}

struct Result {
    int status = 0;
    std::vector<double> v;     // hits as v on the line, sorted
    std::vector<double> kinds; // in the same order
    std::vector<int> loops;    // in the same order (empty for one loop)
    int capacity = 0;
};

// The hits of the vertical line u = U (from v = -1 to v = 5) on the loops.
Result LineHits(double U, const std::vector<Loop> &loops)
{
    std::vector<int> counts;
    std::vector<double> uv;
    for (const Loop &l : loops) {
        counts.push_back(static_cast<int>(l.uv.size()) / 2);
        uv.insert(uv.end(), l.uv.begin(), l.uv.end());
    }
    const double seg[4] = {U, -1.0, U, 5.0};
    Result r;
    int n = 0;
    gdx_FacetHit *hits = nullptr;
    int *numbers = nullptr;
    r.status = gdx__FacetLineLoopIntersect(seg, static_cast<int>(loops.size()), counts.data(), uv.data(),
                                           &r.capacity, &n, &hits, &numbers);
    std::vector<int> order(n);
    for (int k = 0; k < n; ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return hits[a].s < hits[b].s; });
    for (int k : order) {
        r.v.push_back(-1.0 + 6.0 * hits[k].s);
        r.kinds.push_back(hits[k].kind);
        if (loops.size() > 1)
            r.loops.push_back(numbers[k]);
    }
    std::free(hits);
    std::free(numbers);
    return r;
}

// Even-odd containment over all loops, by a ray towards +u.
bool Inside(double u, double v, const std::vector<Loop> &loops)
{
    bool in = false;
    for (const Loop &l : loops) {
        const int n = static_cast<int>(l.uv.size()) / 2;
        for (int i = 0; i + 1 < n; ++i) {
            const double u0 = l.uv[2 * i], v0 = l.uv[2 * i + 1], u1 = l.uv[2 * i + 2], v1 = l.uv[2 * i + 3];
            if ((v0 > v) != (v1 > v) && u < u0 + (v - v0) * (u1 - u0) / (v1 - v0))
                in = !in;
        }
    }
    return in;
}

void ExpectNearAll(const std::vector<double> &got, const std::vector<double> &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], want[k], 1e-12) << "hit " << k;
}

const Loop kDiamond = Closed({0.5, 0, 1, 0.5, 0.5, 1, 0, 0.5});
const Loop kSquare = Closed({0, 0, 1, 0, 1, 1, 0, 1});

TEST_F(Hits, VerticesCountOnceWhereTheBoundaryCrossesAndTwiceWhereItTurnsBack)
{
    struct Case {
        const char *what;
        double U;
        std::vector<double> v;
    } cases[] = {
        {"plain crossings", 0.25, {0.25, 0.75}},
        {"through the bottom and top vertices", 0.5, {0.0, 1.0}},
        {"touching the left vertex", 0.0, {0.5, 0.5}},
        {"touching the right vertex", 1.0, {0.5, 0.5}},
        {"missing the loop", 1.5, {}},
    };
    for (const Case &c : cases)
        for (int k = 0; k < 4; ++k) { // every point of the loop as its first point
            SCOPED_TRACE(testing::Message() << c.what << ", loop starting at point " << k);
            const Result r = LineHits(c.U, {Rotated(kDiamond, k)});
            ASSERT_EQ(r.status, 0);
            ExpectNearAll(r.v, c.v);
            // Crossings are plain; the two hits of a touching vertex share their kind.
            if (r.v.size() == 2 && r.v[1] - r.v[0] < 1e-9)
                EXPECT_EQ(r.kinds[0], r.kinds[1]);
            else
                for (double kind : r.kinds)
                    EXPECT_EQ(kind, -1.0);
        }
}

TEST_F(Hits, AnEdgeOnTheLineGivesADoubledHitAtEachEndWithTheRunsDirection)
{
    // Counter-clockwise the left edge of the square runs down (kind 0), clockwise up (1).
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(testing::Message() << "loop starting at point " << k);
        const Result ccw = LineHits(0.0, {Rotated(kSquare, k)});
        ASSERT_EQ(ccw.status, 0);
        ExpectNearAll(ccw.v, {0, 0, 1, 1});
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(std::min(ccw.kinds[2 * p], ccw.kinds[2 * p + 1]), -1.0);
            EXPECT_EQ(std::max(ccw.kinds[2 * p], ccw.kinds[2 * p + 1]), 0.0);
        }
        const Result cw = LineHits(0.0, {Reversed(Rotated(kSquare, k))});
        ASSERT_EQ(cw.status, 0);
        ExpectNearAll(cw.v, {0, 0, 1, 1});
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(std::min(cw.kinds[2 * p], cw.kinds[2 * p + 1]), -1.0);
            EXPECT_EQ(std::max(cw.kinds[2 * p], cw.kinds[2 * p + 1]), 1.0);
        }
    }
}

// A concave outer loop with a triangular hole, no edge parallel to the lines: along
// every line through a vertex (and between vertices) the sorted hits pair up into
// intervals that lie inside the domain, and the gaps between pairs lie outside.
TEST_F(Hits, SortedHitsPairIntoInsideIntervalsOnLinesThroughVertices)
{
    const Loop outer = Closed({0, 0, 2, 1, 4, 0, 3, 2, 4, 4, 2, 3, 0, 4, 1, 2});
    const Loop hole = Closed({1.5, 1.5, 1.8, 2.6, 2.5, 2.0});
    std::vector<double> lines = {0, 0.7, 1, 1.5, 1.8, 2, 2.3, 2.5, 3, 3.5, 4};
    for (int k = 0; k < 8; ++k)
        for (double U : lines) {
            SCOPED_TRACE(testing::Message() << "u = " << U << ", outer loop starting at point " << k);
            const std::vector<Loop> loops = {Rotated(outer, k), hole};
            const Result r = LineHits(U, loops);
            ASSERT_EQ(r.status, 0);
            ASSERT_EQ(r.v.size() % 2, 0u);
            ASSERT_FALSE(r.v.empty());
            for (std::size_t p = 0; p + 1 < r.v.size(); ++p) {
                if (r.v[p + 1] - r.v[p] < 1e-9)
                    continue; // a touching vertex: an interval of one point
                const bool pair = p % 2 == 0;
                EXPECT_EQ(Inside(U, 0.5 * (r.v[p] + r.v[p + 1]), loops), pair)
                    << "between hits at v = " << r.v[p] << " and " << r.v[p + 1];
            }
        }
}

TEST_F(Hits, HitsOfSeveralLoopsCarryTheirLoopNumbers)
{
    const Loop hole = Closed({0.3, 0.4, 0.7, 0.4, 0.7, 0.6, 0.3, 0.6});
    const Result r = LineHits(0.5, {kSquare, Reversed(hole)});
    ASSERT_EQ(r.status, 0);
    ExpectNearAll(r.v, {0, 0.4, 0.6, 1});
    EXPECT_EQ(r.loops, (std::vector<int>{0, 1, 1, 0}));
    EXPECT_EQ(r.capacity, 4); // twice the loop count, not yet reached
}

TEST_F(Hits, ArraysDoubleFromTwiceTheLoopCountAndAreHandedBackWhenGrowthFails)
{
    // A comb: the line u = 0.5 crosses its 10 teeth twice each.
    std::vector<double> comb = {0, 0};
    for (int t = 0; t < 10; ++t) {
        comb.insert(comb.end(), {1.0, 0.4 * t + 0.1, 1.0, 0.4 * t + 0.3});
        comb.insert(comb.end(), {0.2, 0.4 * t + 0.3, 0.2, 0.4 * t + 0.5});
    }
    comb.insert(comb.end(), {0.0, 4.1});
    Loop loop = Closed(comb);
    // Unskew the teeth so that no edge is vertical.
    for (std::size_t k = 0; k < loop.uv.size(); k += 2)
        loop.uv[k] += 1e-3 * loop.uv[k + 1];
    const Result r = LineHits(0.5, {loop});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.v.size(), 20u);
    EXPECT_EQ(r.capacity, 32); // 2, 4, 8, 16, 32

    static int allowed;
    allowed = 2;
    gdx__HeapRealloc = [](void *block, std::size_t bytes) -> void * {
        return allowed-- > 0 ? std::realloc(block, bytes) : nullptr;
    };
    std::vector<int> counts = {static_cast<int>(loop.uv.size()) / 2};
    const double seg[4] = {0.5, -1, 0.5, 5};
    int capacity = 0, n = 0;
    gdx_FacetHit *hits = nullptr;
    int *numbers = nullptr;
    EXPECT_EQ(gdx__FacetLineLoopIntersect(seg, 1, counts.data(), loop.uv.data(), &capacity, &n, &hits, &numbers),
              GDX_NOMEMORY);
    EXPECT_EQ(capacity, 4);
    EXPECT_EQ(n, 4);
    ASSERT_NE(hits, nullptr);
    std::free(hits);
    std::free(numbers);
}

} // namespace
