// Tests of the planar polygon functions: area, segment crossings, containment, point
// location, box sides and the merge of box intervals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "mth.h"
#include "mth_issue_check.h"
#include "mth_private.h"

namespace {

using mth_test::CoreFixture;
using Points = std::vector<double>;

// Adds no members to CoreFixture; deriving from it gives the tests below a suite name of their
// own.
class PolygonTest : public CoreFixture {};

// ---- area ----

TEST_F(PolygonTest, AreaSignFollowsOrientation)
{
    // The points are stored flat, so the count passed to mth_PolygonArea is pts.size() / 2.
    struct Case {
        const char *what;
        Points pts; // (x, y) pairs
        double area;
    };
    // Counter-clockwise loops have positive area and clockwise ones negative: the 4 x 3 triangle
    // gives 4 * 3 / 2 = 6, or -6 when reversed. Fewer than three points enclose nothing and give
    // 0. The coordinates are small whole numbers, so the results are exact in binary and can be
    // compared with EXPECT_EQ.
    const Case cases[] = {
        {"unit square ccw", {0, 0, 1, 0, 1, 1, 0, 1}, 1.0},
        {"unit square cw", {0, 0, 0, 1, 1, 1, 1, 0}, -1.0},
        {"right triangle 4 x 3 ccw", {0, 0, 4, 0, 0, 3}, 6.0},
        {"right triangle 4 x 3 cw", {0, 0, 0, 3, 4, 0}, -6.0},
        {"rectangle away from the origin", {10, 20, 13, 20, 13, 25, 10, 25}, 15.0},
        {"rectangle cw, negative coordinates", {-5, -1, -5, 2, -1, 2, -1, -1}, -12.0},
        {"two points", {0, 0, 5, 5}, 0.0},
        {"one point", {3, 4}, 0.0},
        {"none", {}, 0.0},
    };
    // In the last row the count is 0 and data() of the empty vector may be null, so the function
    // must not read a point there.
    for (const Case &c : cases)
        EXPECT_EQ(mth_PolygonArea(static_cast<int>(c.pts.size() / 2), 2, c.pts.data()), c.area) << c.what;
}

TEST_F(PolygonTest, AreaReadsPointsAtTheStrideAndMatchesTheShoelace)
{
    // A fixed seed makes each run test the same polygons, so a failure can be reproduced from the
    // printed n.
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> val(-5.0, 5.0);
    for (int n = 3; n < 30; n += 3) {
        // Each point takes three doubles and the third is random as well. If the function stepped
        // by two, or took the third value for a coordinate, the area would come out different.
        Points pts(3 * n);
        for (double &v : pts)
            v = val(gen);
        // Each edge adds x_i * y_j - x_j * y_i, and the modulo closes the loop from the last point
        // to the first. For the unit square the terms are 0, 1, 1 and 0, so twice the area is 2.
        // The polygons may intersect themselves; the signed formula still holds for comparison.
        double twice = 0.0;
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            twice += pts[3 * i] * pts[3 * j + 1] - pts[3 * j] * pts[3 * i + 1];
        }
        // A tolerance is needed because the function may add the terms in another order or
        // relative to another origin, which changes the rounding.
        EXPECT_NEAR(mth_PolygonArea(n, 3, pts.data()), twice / 2.0, 1e-12) << n;
    }
}

// ---- segment crossings ----

// Hits of a segment as sorted parameters.
std::vector<double> Hits(const double seg[4], const std::vector<Points> &polys)
{
    // mth_SegPolylineInts takes the points of all polylines end to end in one array, with one
    // point count per polyline to split them again.
    std::vector<int> counts;
    Points all;
    for (const Points &p : polys) {
        counts.push_back(static_cast<int>(p.size() / 2));
        all.insert(all.end(), p.begin(), p.end());
    }
    // Both outputs start with values the function must replace: a count of -1 and a non-null
    // address that is only a marker. The null check below therefore proves that params was written
    // even when there are no hits.
    int n = -1;
    double *params = reinterpret_cast<double *>(&n);
    const int status = mth_SegPolylineInts(seg, static_cast<int>(polys.size()), counts.data(), all.data(), &n,
                                           &params);
    EXPECT_EQ(status, 0);
    // Leave before touching params: after a failure it may still hold the marker address, which
    // must be neither read nor freed.
    if (status != 0)
        return {};
    // Copy the hits first, because the array is released below. With n = 0 and a null pointer the
    // range is empty.
    std::vector<double> out(params, params + n);
    if (n == 0) {
        EXPECT_EQ(params, nullptr);
    }
    // The result array belongs to the caller and comes from the C heap, so it goes back through
    // free, which accepts the null of an empty result.
    std::free(params);
    // Sorting makes the expected lists independent of the order in which polylines and edges
    // report their hits.
    std::sort(out.begin(), out.end());
    return out;
}

// The size check is an ASSERT so that the loop can't index past the shorter list. It leaves only
// this helper, and the calling test goes on with its next row.
void ExpectParams(const std::vector<double> &got, const std::vector<double> &want, const std::string &what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12) << what << " hit " << i;
}

// The unit square as a closed loop (first point repeated).
const Points kSquare = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
// An L whose boundary runs along y = 0 from (1, 0) to (2, 0), crossing from below to above.
const Points kStep = {0, -1, 1, -1, 1, 0, 2, 0, 2, 1, 0, 1, 0, -1};
// A house whose apex (1, 1) touches y = 1 from below.
const Points kHouse = {0, 0, 2, 0, 2, 0.5, 1, 1, 0, 0.5, 0, 0};
// Crosses y = 0 at the vertex (1, 0); the turn at the next vertex (2, 1) is acute.
const Points kSharp = {0, -1, 1, 0, 2, 1, 1, 1.5, -1, 1.5, -1, -1, 0, -1};
// A notch from above whose bottom lies on y = 0 from (1, 0) to (2, 0).
const Points kNotch = {0, -1, 3, -1, 3, 1, 2, 1, 2, 0, 1, 0, 1, 1, 0, 1, 0, -1};

TEST_F(PolygonTest, SegmentCrossingsAtVerticesEdgesAndOverlaps)
{
    // The expected params are positions along seg, 0 at its start and 1 at its end, in rising
    // order as Hits returns them.
    struct Case {
        const char *what;
        double seg[4];
        std::vector<Points> polys;
        std::vector<double> params;
    };
    // The first segment runs from x = -1 to x = 2, so the square's sides at x = 0 and x = 1 lie at
    // 1/3 and 2/3. A vertex where the polyline passes through counts once, one where it only
    // touches counts twice. Along an overlapped edge, kStep crosses the line and gives only the
    // near end, x = 1 at 2/4 = 0.5, while kNotch turns back and gives both ends, x = 1 and x = 2
    // at 0.4 and 0.6.
    const Case cases[] = {
        {"through two edges", {-1, 0.5, 2, 0.5}, {kSquare}, {1.0 / 3, 2.0 / 3}},
        {"diagonal through both corners, going on", {-1, -1, 2, 2}, {kSquare}, {1.0 / 3, 2.0 / 3}},
        {"touching an interior corner from outside", {0, 2, 2, 0}, {kSquare}, {0.5, 0.5}},
        {"touching the first corner from outside", {-1, 1, 1, -1}, {kSquare}, {0.5, 0.5}},
        {"crossing at a vertex after which the loop turns sharply", {-2, 0, 3, 0}, {kSharp}, {0.2, 0.6}},
        {"apex touching the segment", {-1, 1, 3, 1}, {kHouse}, {0.5, 0.5}},
        {"along a whole edge of the square", {-1, 0, 2, 0}, {kSquare}, {1.0 / 3, 2.0 / 3}},
        {"along an edge, the loop crossing the line there", {-1, 0, 3, 0}, {kStep}, {0.25, 0.5}},
        {"along an edge, the loop turning back there", {-1, 0, 4, 0}, {kNotch}, {0.2, 0.4, 0.6, 0.8}},
        {"starting inside an overlapped edge", {0.5, 0, 2, 0}, {kSquare}, {1.0 / 3}},
        {"ending on an edge", {0.5, -1, 0.5, 0}, {kSquare}, {1.0}},
        {"ending at a corner", {2, 2, 1, 1}, {kSquare}, {1.0}},
        {"starting at a corner, leaving the square", {1, 1, 2, 2}, {kSquare}, {0.0}},
        {"missing", {2, 0, 3, 1}, {kSquare}, {}},
        {"parallel to an edge, off it", {-1, 2, 2, 2}, {kSquare}, {}},
        {"two loops sharing an edge", {-1, 0.5, 3, 0.5}, {kSquare, {1, 0, 2, 0, 2, 1, 1, 1, 1, 0}}, {0.25, 0.5, 0.5, 0.75}},
        {"open polyline", {-1, 0, 1, 0}, {{0, -1, 0, 1}}, {0.5}},
        {"open polyline ending on the segment", {-1, 0, 1, 0}, {{0, 0, 0, 1}}, {0.5}},
        {"open polyline through a vertex", {-1, 0, 1, 0}, {{-0.5, -1, 0, 0, 0.5, 1}}, {0.5}},
        {"open polyline touching at a vertex", {-1, 0, 1, 0}, {{-0.5, 1, 0, 0, 0.5, 1}}, {0.5, 0.5}},
        {"polylines of fewer than two points", {-1, 0, 1, 0}, {{}, {0, 0}}, {}},
    };
    for (const Case &c : cases)
        ExpectParams(Hits(c.seg, c.polys), c.params, c.what);
    // One check after the loop covers all rows: even misses and polylines without an edge must not
    // issue a message.
    ExpectNothingIssued();
}

TEST_F(PolygonTest, VertexPassagesCountOnceWhenCrossingAndTwiceWhenTouching)
{
    // A segment through a vertex V in a general direction (V and the line only meet up
    // to rounding), with the loop's neighbours of V on opposite sides or on one side.
    std::mt19937 gen(99);
    std::uniform_real_distribution<double> val(-1.0, 1.0);
    for (int round = 0; round < 400; ++round) {
        const double vx = val(gen), vy = val(gen);
        const double dx = val(gen), dy = val(gen);
        // An error in position turns into an error in t divided by the segment's length, so very
        // short directions are skipped to keep the 1e-9 comparison meaningful.
        if (std::hypot(dx, dy) < 0.2)
            continue;
        // In units of (dx, dy) the segment runs from -1.3 to 0.7 around V, a span of 2, so a point
        // at offset along has t = (1.3 + along) / 2.
        const double seg[4] = {vx - 1.3 * dx, vy - 1.3 * dy, vx + 0.7 * dx, vy + 0.7 * dy};
        // Unit normal of the segment's line and a point along it.
        const double len = std::hypot(dx, dy), nx = -dy / len, ny = dx / len;
        // The first argument counts in multiples of (dx, dy), the second is a true distance along
        // the unit normal; the sign of off picks the side of the line.
        auto at = [&](double along, double off) {
            return std::vector<double>{vx + along * dx + off * nx, vy + along * dy + off * ny};
        };
        const bool touch = round % 2 == 1;
        // The distances lie between 0.2 and 0.7, so the neighbours of V are well clear of the line
        // and their side is never decided by rounding.
        const double a1 = 0.2 + 0.5 * std::fabs(val(gen)), a2 = 0.2 + 0.5 * std::fabs(val(gen));
        Points loop;
        auto add = [&](const std::vector<double> &p) { loop.insert(loop.end(), p.begin(), p.end()); };
        // V, then a neighbour on the far side (touch: the same side), a far point, back.
        add({vx, vy});
        // With the minus sign this neighbour is alone on its side, and the edge to the far point
        // must cross the line. Both ends of that edge lie within 0.3 of V along the segment, so
        // the crossing falls between t = 0.5 and t = 0.8, inside the segment.
        add(at(0.3 * val(gen), touch ? a1 : -a1));
        add(at(0.3 * val(gen), 2.5));
        add(at(-0.3, a2));
        add({vx, vy});
        const std::vector<double> got = Hits(seg, {loop});
        // V lies at t = 1.3 / 2. Touching: the loop stays on one side, and V counts
        // twice. Crossing: V counts once, and the edge from the neighbour below to the
        // far point crosses once more.
        ASSERT_EQ(got.size(), 2u) << "round " << round;
        // For a touch the two hits are both V itself, since no other part of the loop reaches the
        // line.
        if (touch) {
            EXPECT_NEAR(got[0], 0.65, 1e-9);
            EXPECT_NEAR(got[1], 0.65, 1e-9);
        } else {
            // The second crossing may come before or after V, so after sorting V can be at either
            // index. The two checks together ask for V exactly once.
            EXPECT_TRUE(std::fabs(got[0] - 0.65) < 1e-9 || std::fabs(got[1] - 0.65) < 1e-9) << round;
            EXPECT_FALSE(std::fabs(got[0] - 0.65) < 1e-9 && std::fabs(got[1] - 0.65) < 1e-9) << round;
        }
    }
}

TEST_F(PolygonTest, SegmentCrossingsRefuseANegativeCount)
{
    const double seg[4] = {0, 0, 1, 1};
    // The first polyline is valid and crosses seg at its middle, so the bad count is met only
    // after a polyline that has a hit. The refusal must cover the whole call.
    const int counts[] = {2, -1};
    const double pts[] = {0, 1, 1, 0};
    // 77 is not a possible result here; finding it again shows that a refused call leaves the
    // count alone.
    int n = 77;
    double *params = nullptr;
    EXPECT_EQ(mth_SegPolylineInts(seg, 2, counts, pts, &n, &params), MTH_INVALID_RANGE);
    EXPECT_EQ(n, 77);
    ExpectIssued(MTH_INVALID_RANGE, MPM_ERROR, "MTH_INVALID_RANGE", "The given range is either negative or zero");
}

TEST_F(PolygonTest, ManyCrossingsGrowTheResult)
{
    // A comb of 50 teeth crossed by one segment: 100 hits from one polyline, whose
    // initial room is two; the ramps between teeth stay below the segment.
    Points comb;
    // Tooth i goes through (i, 0), (i + 0.25, 1), (i + 0.5, 1) and (i + 0.75, 0), so each one
    // passes the height 0.5 twice, once up and once down.
    for (int i = 0; i < 50; ++i) {
        comb.insert(comb.end(), {i + 0.0, 0.0, i + 0.25, 1.0});
        comb.insert(comb.end(), {i + 0.5, 1.0, i + 0.75, 0.0});
    }
    // The segment is 52 long and starts at x = -1, so a crossing at x has the parameter (x + 1) /
    // 52.
    const double seg[4] = {-1, 0.5, 51, 0.5};
    const std::vector<double> got = Hits(seg, {comb});
    // An ASSERT, because the loop below indexes got up to 99.
    ASSERT_EQ(got.size(), 100u);
    for (int i = 0; i < 50; ++i) {
        // Tooth i rises through x = i + 0.125 and falls through x = i + 0.625.
        EXPECT_NEAR(got[2 * i], (i + 0.125 + 1) / 52.0, 1e-12);
        EXPECT_NEAR(got[2 * i + 1], (i + 0.625 + 1) / 52.0, 1e-12);
    }
}

// ---- containment ----

Points Square(double x0, double y0, double x1, double y1) { return {x0, y0, x1, y0, x1, y1, x0, y1}; }

// Result -1 means a lies inside b, 1 means b lies inside a, and 2 that neither was established.
// dim is the number of doubles per point and divides the array sizes into point counts.
int Containment(const Points &a, const Points &b, int dim = 2)
{
    // 99 is none of the results, so an output that was not written shows up in the comparison.
    int result = 99;
    EXPECT_EQ(mth_PolygonContainment(0, dim, static_cast<int>(a.size()) / dim, a.data(),
                                     static_cast<int>(b.size()) / dim, b.data(), &result),
              0);
    return result;
}

TEST_F(PolygonTest, Containment)
{
    // The big region of kNotch's shape, opened upwards: a notch from the top whose
    // bottom edge lies on the scan line and starts the polyline.
    const Points notchFirst = {1, 1, 2, 1, 2, 3, 6, 3, 6, 0, 0, 0, 0, 3, 1, 3};
    // Its left and right vertices, (0, 1) and (2, 1), share the height y = 1, which is also the
    // middle height of the small squares tested against it.
    const Points diamond = {1, 0, 2, 1, 1, 2, 0, 1};
    struct Case {
        const char *what;
        Points a, b;
        int result;
    };
    // Swapping the arguments flips the sign, as the first two rows show. A square that shares the
    // other's whole y range or its bottom gets 2 although it lies within it, so -1 and 1 need
    // strict nesting in y. The squares from 0.5 to 1.5 have their middle at y = 1, level with the
    // bottom of the notch.
    const Case cases[] = {
        {"small inside large", Square(0.25, 0.25, 0.75, 0.75), Square(0, 0, 1, 1), -1},
        {"large around small", Square(0, 0, 1, 1), Square(0.25, 0.25, 0.75, 0.75), 1},
        {"side by side", Square(0, 0, 1, 1), Square(2, 0.25, 3, 0.75), 2},
        {"same y range", Square(0.25, 0, 0.75, 1), Square(0, 0, 1, 1), 2},
        {"sharing the bottom", Square(0.25, 0, 0.75, 0.5), Square(0, 0, 1, 1), 2},
        {"scan line through the diamond's side vertices", Square(0.9, 0.9, 1.1, 1.1), diamond, -1},
        {"outside the diamond, scan line through its vertices", Square(2.5, 0.9, 2.7, 1.1), diamond, 2},
        {"inside beside a notch on the scan line", Square(4, 0.5, 5, 1.5), notchFirst, -1},
        {"in the notch, outside", Square(1.2, 0.5, 1.8, 1.5), notchFirst, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Containment(c.a, c.b), c.result) << c.what;

    // Three coordinates per point.
    const Points a3 = {0.25, 0.25, 9, 0.75, 0.25, 9, 0.75, 0.75, 9, 0.25, 0.75, 9};
    // The third coordinates are 9 in one polygon and -1 in the other, so the results hold only if
    // containment is judged by x and y alone.
    const Points b3 = {0, 0, -1, 1, 0, -1, 1, 1, -1, 0, 1, -1};
    EXPECT_EQ(Containment(a3, b3, 3), -1);
    EXPECT_EQ(Containment(b3, a3, 3), 1);
}

TEST_F(PolygonTest, CrossingsOfVerticesOnTheLine)
{
    // Horizontal line y = 1; the count's parity tells crossing from touching.
    struct Case {
        const char *what;
        Points pts;
        std::vector<double> xs;
    };
    // Passing through a vertex gives one record, touching there gives two. A horizontal run gives
    // its first end once and its last end twice when the loop crosses (1, 2, 2) or three times
    // when it turns back (1, 2, 2, 2), so it adds an odd or an even number accordingly. The rows
    // that start or close the loop with the run check that this doesn't depend on where the point
    // list begins.
    const Case cases[] = {
        {"plain crossings", Square(0, 0, 2, 2), {0, 2}},
        {"crossing at vertices", {1, 0, 2, 1, 1, 2, 0, 1}, {0, 2}},
        {"crossing at the first vertex", {2, 1, 1, 2, 0, 1, 1, 0}, {0, 2}},
        {"touching at the first vertex from below", {1, 1, 2, 0, 0, 0}, {1, 1}},
        {"touching at a vertex from above", {0, 3, 2, 3, 1, 1}, {1, 1}},
        {"horizontal run, crossing", {0, 0, 1, 0, 1, 1, 2, 1, 2, 2, 0, 2}, {0, 1, 2, 2}},
        {"horizontal run, touching", {0, 0, 3, 0, 3, 2, 2, 2, 2, 1, 1, 1, 1, 2, 0, 2}, {0, 1, 1, 1, 2, 3}},
        {"horizontal run first, touching", {1, 1, 2, 1, 2, 2, 3, 2, 3, 0, 0, 0, 0, 2, 1, 2}, {0, 1, 2, 2, 2, 3}},
        {"horizontal run first, crossing", {1, 1, 2, 1, 2, 2, 0, 2, 0, 0, 1, 0}, {0, 1, 2, 2}},
        {"horizontal run closing the loop, touching", {2, 2, 3, 2, 3, 0, 0, 0, 0, 2, 1, 2, 1, 1, 2, 1},
         {0, 1, 2, 2, 2, 3}},
    };
    for (const Case &c : cases) {
        // The list starts empty with null records; mth__CollectCrossings allocates the array, and
        // the test frees it.
        mth_CrossingList list{0, 0, nullptr};
        ASSERT_EQ(mth__CollectCrossings(2, 1.0, 2, static_cast<int>(c.pts.size() / 2), c.pts.data(), &list), 0);
        std::vector<double> xs;
        for (int i = 0; i < list.count; ++i) {
            EXPECT_EQ(list.records[i].tag, 2);
            xs.push_back(list.records[i].x);
        }
        EXPECT_GE(list.capacity, list.count);
        std::free(list.records);
        // The rows list the values by size, while the records may follow the order of the edges.
        // Equal values stay in the list, as their number is what is being tested.
        std::sort(xs.begin(), xs.end());
        EXPECT_EQ(xs, c.xs) << c.what;
    }
}

TEST_F(PolygonTest, CrossingListGrowsInSteps)
{
    // A comb of 40 teeth: 80 crossings of y = 0.5.
    Points comb;
    for (int i = 0; i < 40; ++i)
        comb.insert(comb.end(), {i + 0.0, 0.0, i + 0.25, 1.0, i + 0.5, 1.0, i + 0.75, 0.0});
    mth_CrossingList list{0, 0, nullptr};
    ASSERT_EQ(mth__CollectCrossings(1, 0.5, 2, static_cast<int>(comb.size() / 2), comb.data(), &list), 0);
    EXPECT_EQ(list.count, 80);
    // 80 records in a room of 100 pins down how the list grows; a change of the growth step has to
    // change this number too.
    EXPECT_EQ(list.capacity, 100);
    // No sorting is needed here: the comb's edges run from left to right, and the closing edge
    // stays on y = 0, below the line.
    for (int i = 1; i < list.count; ++i)
        EXPECT_LT(list.records[i - 1].x, list.records[i].x);
    std::free(list.records);
}

// ---- point in polygon ----

TEST_F(PolygonTest, PointInPolygon)
{
    const Points square = Square(0, 0, 1, 1);
    const Points diamond = {1, 0, 2, 1, 1, 2, 0, 1};
    // An L-shaped concave polygon.
    const Points ell = {0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2};
    // where is -1 inside, 0 within tol of the boundary and 1 outside. The polygons are held by
    // address, so they must outlive the table.
    struct Case {
        const char *what;
        const Points *poly;
        double x, y, tol;
        int where;
    };
    // Near a corner the distance counts: 5e-10 in both x and y is about 7.1e-10 away, still under
    // 1e-9 and so on the boundary. Points level with a vertex are tested on both sides of the
    // diamond, where counting the vertex wrongly would turn outside into inside.
    const Case cases[] = {
        {"centre", &square, 0.5, 0.5, 1e-9, -1},
        {"on the bottom edge", &square, 0.5, 0.0, 1e-9, 0},
        {"near the right edge inside", &square, 1.0 - 5e-10, 0.5, 1e-9, 0},
        {"right of the square", &square, 2.0, 0.5, 1e-9, 1},
        {"at a corner", &square, 1.0, 1.0, 1e-9, 0},
        {"just beyond a corner", &square, 1.0 + 5e-10, 1.0 + 5e-10, 1e-9, 0},
        {"beyond a corner by more than tol", &square, 1.0 + 1e-6, 1.0 + 1e-6, 1e-9, 1},
        {"level with the top, outside", &square, 2.0, 1.0, 1e-9, 1},
        {"below the square", &square, 0.5, -0.5, 1e-9, 1},
        {"diamond centre, scan line through vertices", &diamond, 1.0, 1.0, 1e-9, -1},
        {"right of the diamond at a vertex's height", &diamond, 3.0, 1.0, 1e-9, 1},
        {"left of the diamond at a vertex's height", &diamond, -1.0, 1.0, 1e-9, 1},
        {"in the L's foot", &ell, 1.5, 0.5, 1e-9, -1},
        {"in the L's leg", &ell, 0.5, 1.5, 1e-9, -1},
        {"in the L's notch", &ell, 1.5, 1.5, 1e-9, 1},
        {"on the L's inner corner", &ell, 1.0, 1.0, 1e-9, 0},
    };
    for (const Case &c : cases) {
        const double pt[2] = {c.x, c.y};
        int where = 99;
        ASSERT_EQ(mth_PointInPolygon(0, 2, pt, static_cast<int>(c.poly->size() / 2), c.poly->data(), c.tol, &where),
                  0);
        EXPECT_EQ(where, c.where) << c.what;
    }
}

TEST_F(PolygonTest, PointInPolygonOfThreeCoordinatesReadsOnlyTwoOfThePoint)
{
    const Points poly = {0, 0, 5, 1, 0, 5, 1, 1, 5, 0, 1, 5};
    // The call passes 3 as the dimension, but that applies to the polygon's points. With a heap
    // block of just this size, a memory checker can report a read of pt[2].
    auto *pt = static_cast<double *>(std::malloc(2 * sizeof(double))); // exactly two doubles
    pt[0] = 0.5;
    pt[1] = 0.5;
    int where = 99;
    ASSERT_EQ(mth_PointInPolygon(0, 3, pt, 4, poly.data(), 1e-9, &where), 0);
    EXPECT_EQ(where, -1);
    pt[0] = 1.5;
    ASSERT_EQ(mth_PointInPolygon(0, 3, pt, 4, poly.data(), 1e-9, &where), 0);
    EXPECT_EQ(where, 1);
    std::free(pt);

    // Eleven coordinates per point.
    Points wide(4 * 11, 7.0);
    const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Only the first two of each point's eleven values are set; the others keep 7.0, which lies
    // off the unit square, so a wrong stride would distort the polygon.
    for (int i = 0; i < 4; ++i) {
        wide[11 * i] = corners[i][0];
        wide[11 * i + 1] = corners[i][1];
    }
    const double inside[2] = {0.25, 0.75};
    ASSERT_EQ(mth_PointInPolygon(0, 11, inside, 4, wide.data(), 1e-9, &where), 0);
    EXPECT_EQ(where, -1);
}

// ---- box sides ----

TEST_F(PolygonTest, SegmentOnBoxSide)
{
    const double box[4] = {0, 1, 0, 1}; // umin, umax, vmin, vmax
    // seg holds two points of three values, of which only u and v matter. side is 1 for umin, 2
    // for vmax, 3 for umax, 4 for vmin and 0 for none; dir is 1 for rising, 2 for falling and 0
    // for a diagonal.
    struct Case {
        const char *what;
        double seg[6];
        double tol;
        int side, dir, partial;
    };
    // partial is 0 only when the segment runs from one end of the box to the other, even if it
    // lies inside. Overshooting also counts as partial: v from -1 to 2 covers the side 0 to 1 but
    // doesn't match its ends. The third values 5 and -5 in the second row must have no effect.
    const Case cases[] = {
        {"u = umin downwards, whole side", {0, 1, 0, 0, 0, 0}, 1e-9, 1, 2, 0},
        {"u = umax upwards, whole side", {1, 0, 5, 1, 1, -5}, 1e-9, 3, 1, 0},
        {"v = vmax rightwards, whole side", {0, 1, 0, 1, 1, 0}, 1e-9, 2, 1, 0},
        {"v = vmin leftwards, part", {1, 0, 0, 0.5, 0, 0}, 1e-9, 4, 2, 1},
        {"inside, in v", {0.5, 0.2, 0, 0.5, 0.8, 0}, 1e-9, 0, 1, 1},
        {"inside, in u, whole width", {0, 0.5, 0, 1, 0.5, 0}, 1e-9, 0, 1, 0},
        {"diagonal", {0, 0, 0, 1, 1, 0}, 1e-9, 0, 0, 1},
        {"on umin within tol", {1e-10, 0, 0, -1e-10, 1, 0}, 1e-9, 1, 1, 0},
        {"off umin by more than tol", {1e-8, 0, 0, 1e-8, 1, 0}, 1e-9, 0, 1, 0},
        {"beyond the side's ends", {0, -1, 0, 0, 2, 0}, 1e-9, 1, 1, 1},
    };
    for (const Case &c : cases) {
        // -1 appears in no row, so each output has to be written in every case, including the
        // diagonal that lies on no side.
        int side = -1, dir = -1, partial = -1;
        EXPECT_EQ(mth_SegOnBoxSide(0, c.seg, box, c.tol, &side, &dir, &partial), 0);
        EXPECT_EQ(side, c.side) << c.what;
        EXPECT_EQ(dir, c.dir) << c.what;
        EXPECT_EQ(partial, c.partial) << c.what;
    }
}

// ---- box ranges ----

mth_Box3 BoxX(double lo, double hi) { return {{lo, 0, 0}, {hi, 1, 1}}; }

std::vector<std::pair<double, double>> Merged(const std::vector<mth_Box3> &boxes, int axis)
{
    // If the call fails without writing its outputs, n stays -1 and ranges null; the loop is then
    // skipped and free does nothing.
    int n = -1;
    mth_Range *ranges = nullptr;
    EXPECT_EQ(mth_MergeBoxRanges(0, static_cast<int>(boxes.size()), boxes.data(), axis, &n, &ranges), 0);
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < n; ++i)
        out.emplace_back(ranges[i].lo, ranges[i].hi);
    std::free(ranges);
    return out;
}

TEST_F(PolygonTest, MergeBoxRanges)
{
    using R = std::vector<std::pair<double, double>>;
    // Ranges that only touch, here at 1, stay separate; the box from 0.5 to 0.8 disappears inside
    // the first.
    EXPECT_EQ(Merged({BoxX(0, 1), BoxX(1, 2), BoxX(0.5, 0.8)}, 0), (R{{0, 1}, {1, 2}}));
    // The boxes 0 to 2 and 2.5 to 4 don't meet, but 1 to 3 links them, so the merge has to work
    // through chains and regardless of the input order.
    EXPECT_EQ(Merged({BoxX(2.5, 4), BoxX(0, 2), BoxX(1, 3)}, 0), (R{{0, 4}}));
    EXPECT_EQ(Merged({BoxX(5, 6)}, 0), (R{{5, 6}}));
    EXPECT_EQ(Merged({BoxX(3, 3.5), BoxX(-1, 0), BoxX(0.5, 0.75)}, 0), (R{{-1, 0}, {0.5, 0.75}, {3, 3.5}}));
    // The same boxes group differently on each axis: in y, 1.5 to 5.5 joins all three, while in z
    // the box from -2 to -1 stays apart.
    const std::vector<mth_Box3> yz = {{{0, 5, -2}, {1, 6, -1}}, {{0, 1, 0}, {1, 2, 3}}, {{0, 1.5, 2.5}, {1, 5.5, 4}}};
    EXPECT_EQ(Merged(yz, 1), (R{{1, 6}}));
    EXPECT_EQ(Merged(yz, 2), (R{{-2, -1}, {0, 4}}));
    ExpectNothingIssued();
}

TEST_F(PolygonTest, MergeBoxRangesCoversTheUnionOnRandomBoxes)
{
    std::mt19937 gen(17);
    std::uniform_int_distribution<int> val(0, 40);
    for (int round = 0; round < 30; ++round) {
        std::vector<mth_Box3> boxes;
        for (int i = 0; i < 1 + round; ++i) {
            // The two draws may be equal, so boxes of zero length occur and have to be accepted.
            const int a = val(gen), b = val(gen);
            boxes.push_back(BoxX(std::min(a, b), std::max(a, b)));
        }
        const auto ranges = Merged(boxes, 0);
        // Rising and disjoint except for a shared end, because touching ranges are not merged.
        for (size_t i = 1; i < ranges.size(); ++i)
            EXPECT_GE(ranges[i].first, ranges[i - 1].second);
        // Every box lies in one range; every range end is a box end.
        for (const mth_Box3 &b : boxes) {
            // At least one rather than exactly one: a zero-length box at 1 would lie in both 0 to
            // 1 and 1 to 2.
            int inside = 0;
            for (const auto &r : ranges)
                inside += r.first <= b.min[0] && b.max[0] <= r.second;
            EXPECT_GE(inside, 1);
        }
        // The two ends may come from different boxes. Together with the check above this stops
        // ranges from reaching beyond the boxes they cover.
        for (const auto &r : ranges) {
            bool lo = false, hi = false;
            for (const mth_Box3 &b : boxes) {
                lo = lo || b.min[0] == r.first;
                hi = hi || b.max[0] == r.second;
            }
            EXPECT_TRUE(lo && hi);
        }
    }
}

TEST_F(PolygonTest, MergeBoxRangesFailures)
{
    // These two values are compared only at the end, so they must survive all three refusals.
    int n = 55;
    mth_Range *ranges = nullptr;
    // An empty set of boxes is refused rather than answered with no ranges, and its message is
    // fatal while the other two are errors.
    EXPECT_EQ(mth_MergeBoxRanges(0, 0, nullptr, 0, &n, &ranges), MTH_INVALID_RANGE);
    ExpectIssued(MTH_INVALID_RANGE, MPM_FATAL, "MTH_INVALID_RANGE", "The given range is either negative or zero");

    // The second box is inverted in y although the merge is asked for in x, so the check covers
    // more than the requested axis.
    const mth_Box3 bad[] = {BoxX(0, 1), {{0, 2, 0}, {1, 1, 1}}};
    EXPECT_EQ(mth_MergeBoxRanges(0, 2, bad, 0, &n, &ranges), MTH_MINMAX);
    ExpectIssued(MTH_MINMAX, MPM_ERROR, "MTH_MINMAX", "The minimum value is not smaller than the maximum value");

    // The box is valid and the axis is one past the last, 2, so only the axis can cause this
    // refusal.
    const mth_Box3 good[] = {BoxX(0, 1)};
    EXPECT_EQ(mth_MergeBoxRanges(0, 1, good, 3, &n, &ranges), MTH_INVALID_OPT);
    ExpectIssued(MTH_INVALID_OPT, MPM_ERROR, "MTH_INVALID_OPT", "The option is not valid");
    EXPECT_EQ(n, 55);
    EXPECT_EQ(ranges, nullptr);
}

} // namespace
