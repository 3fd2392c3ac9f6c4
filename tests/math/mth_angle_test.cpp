// Tests of the angular ranges about the origin: merging across the 2 pi wrap, the range
// swept by a run, the runs of a polyline and the ranges of loops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "mth.h"
#include "mth_issue_check.h"
#include "mth_private.h"

namespace {

using mth_test::CoreFixture;
using Points = std::vector<double>;
using Ranges = std::vector<std::pair<double, double>>;

constexpr double PI = 3.141592653589793;
constexpr double TWO_PI = 6.283185307179586;

class AngleTest : public CoreFixture {};

// ASSERT_EQ on the sizes leaves only this helper, not the test that called it. It keeps the loop
// from indexing past the end of the shorter list, and a table-driven caller still goes on to its
// next case.
void ExpectRanges(const Ranges &got, const Ranges &want, double tol, const std::string &what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, tol) << what << " range " << i;
        EXPECT_NEAR(got[i].second, want[i].second, tol) << what << " range " << i;
    }
}

// Takes the ranges by value because the merge sorts its input in place, while the case tables are
// const. With n starting at -1 and out at null, a call that writes neither yields an empty list
// and a harmless free.
Ranges Merge(int flags, std::vector<mth_AngleRange> in)
{
    int n = -1;
    mth_AngleRange *out = nullptr;
    EXPECT_EQ(mth_MergeAngleRanges(flags, static_cast<int>(in.size()), in.data(), &n, &out), 0);
    Ranges r;
    for (int i = 0; i < n; ++i)
        r.emplace_back(out[i].start, out[i].end);
    std::free(out);
    return r;
}

// A range that crosses the positive x axis is written with an end above 2 pi, so the last range
// has to be compared with the leading ones after taking 2 pi off its end.
TEST_F(AngleTest, MergeJoinsOverlapsAndTheWrap)
{
    struct Case {
        const char *what;
        int flags;
        std::vector<mth_AngleRange> in;
        Ranges out;
    };
    // In the first case 6.5 - 2 pi is about 0.217, past the start 0.1, so the two join and end at
    // 1 + 2 pi. With 6.35 it is only about 0.067, and the gap of 0.033 is too wide even for flags
    // 1. Where {6, 7} meets {0.1, 0.5} and {2, 3}, the reach is about 0.717: the first is
    // swallowed and drops out of the front of the result, the second stays.
    const Case cases[] = {
        {"first joined to the last across 2 pi", 1, {{0.1, 1}, {6, 6.5}}, {{6, 1 + TWO_PI}}},
        {"last short of the first across 2 pi", 1, {{0.1, 1}, {6, 6.35}}, {{0.1, 1}, {6, 6.35}}},
        {"touching ranges stay apart without flags", 0, {{0, 1}, {1, 2}}, {{0, 1}, {1, 2}}},
        {"touching ranges join with flags 1", 1, {{0, 1}, {1, 2}}, {{0, 2}}},
        {"a gap below the slack joins with flags 1", 1, {{0, 1}, {1 + 5e-6, 2}}, {{0, 2}}},
        {"an overlap below the slack stays apart", 0, {{0, 1}, {1 - 5e-6, 2}}, {{0, 1}, {1 - 5e-6, 2}}},
        {"unsorted, nested and overlapping", 0, {{3, 4}, {0.5, 1}, {3.5, 3.7}, {0.2, 0.7}, {3.9, 5}},
         {{0.2, 1}, {3, 5}}},
        {"the wrap keeps the longer end", 0, {{0.1, 0.2}, {5, 7}}, {{5, 7}}},
        {"a last range reaching over two leading ranges", 0, {{0.1, 0.5}, {0.6, 1}, {6, 8}}, {{6, 8}}},
        {"joining a leading range lets the wrap reach the next", 0, {{0.1, 0.5}, {0.6, 1.5}, {6, 7}},
         {{6, 1.5 + TWO_PI}}},
        {"the wrap stops at a leading range beyond reach", 0, {{0.1, 0.5}, {2, 3}, {6, 7}}, {{2, 3}, {6, 7}}},
        {"a single range", 0, {{4, 5}}, {{4, 5}}},
    };
    // Doubles between 4 and 8 lie about 8.9e-16 apart, so 1e-15 lets an end near 7 differ by one
    // rounding step at most.
    for (const Case &c : cases)
        ExpectRanges(Merge(c.flags, c.in), c.out, 1e-15, c.what);
}

TEST_F(AngleTest, MergeSortsTheInputInPlaceAndTakesPlainRanges)
{
    std::vector<mth_AngleRange> in = {{3, 4}, {1, 2}, {2.5, 2.6}};
    int n = 0;
    mth_AngleRange *out = nullptr;
    ASSERT_EQ(mth_MergeAngleRanges(0, 3, in.data(), &n, &out), 0);
    std::free(out);
    // Only the starts are compared; they must now ascend although the input began with 3.
    EXPECT_EQ(in[0].start, 1);
    EXPECT_EQ(in[1].start, 2.5);
    EXPECT_EQ(in[2].start, 3);

    // The same call accepts mth_Range with its lo and hi fields. The input is out of order as
    // well, so sorting and the join across 2 pi are both needed to reach the single range.
    std::vector<mth_Range> plain = {{6, 6.5}, {0.1, 1}};
    mth_Range *merged = nullptr;
    ASSERT_EQ(mth_MergeAngleRanges(1, 2, plain.data(), &n, &merged), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(merged[0].lo, 6);
    EXPECT_EQ(merged[0].hi, 1 + TWO_PI);
    std::free(merged);

    // After the first call n is 1 and out still holds the address freed above, so the zero and the
    // null below can only come from this call writing its outputs for empty input.
    ASSERT_EQ(mth_MergeAngleRanges(0, 0, in.data(), &n, &out), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(out, nullptr);
    ExpectNothingIssued();
}

// Points at the given angles (degrees) on a circle of radius r.
Points Arc(std::initializer_list<double> degrees, double r = 1.0)
{
    Points p;
    for (double d : degrees) {
        p.push_back(r * std::cos(d * PI / 180));
        p.push_back(r * std::sin(d * PI / 180));
    }
    return p;
}

// Points from a0 to a1 degrees in steps of at most step degrees, radius growing from r0
// to r1 (a spiral when they differ).
Points Sweep(double a0, double a1, double step, double r0 = 1.0, double r1 = 1.0)
{
    // Rounding up keeps each step within the limit: 10 to 370.5 in steps of 10 gives 37 steps of
    // about 9.74 degrees. An a1 below a0 sweeps clockwise. The two angles must differ, since n = 0
    // would make f below 0 / 0.
    const int n = static_cast<int>(std::ceil(std::fabs(a1 - a0) / step));
    Points p;
    for (int i = 0; i <= n; ++i) {
        const double f = static_cast<double>(i) / n;
        const double a = (a0 + f * (a1 - a0)) * PI / 180, r = r0 + f * (r1 - r0);
        p.push_back(r * std::cos(a));
        p.push_back(r * std::sin(a));
    }
    return p;
}

Points Reversed(const Points &p)
{
    Points r;
    // Walks back a point at a time and pushes x before y, so {1, 0, 0, 1, -1, 0} becomes {-1, 0,
    // 0, 1, 1, 0}. Testing i >= 2 before the subtraction keeps the unsigned index from wrapping.
    for (size_t i = p.size(); i >= 2; i -= 2) {
        r.push_back(p[i - 2]);
        r.push_back(p[i - 1]);
    }
    return r;
}

std::pair<double, double> RunRange(const Points &p, double tol = 1e-9)
{
    // No expected angle is near -99, so an output the call leaves unwritten fails the comparison.
    double s = -99, e = -99;
    EXPECT_EQ(mth__RunAngleRange(0, 2, static_cast<int>(p.size() / 2), p.data(), tol, &s, &e), 0);
    return {s, e};
}

// The expected start is in [0, 2 pi) and the end is not below it, whichever way the points run.
// The end is not folded back: an arc from -40 to 40 degrees is 320 to 400, and two turns from 10
// degrees end at 730.
TEST_F(AngleTest, RunRangeOfArcsAndLoops)
{
    const double deg = PI / 180;
    const Points square = {1, 0, 1, 1, -1, 1, -1, -1, 1, -1, 1, 0};
    struct Case {
        const char *what;
        Points pts;
        double start, end;
    };
    // The range spans the extreme angles visited, not the first and last points: 10, 60, 120, 60,
    // 20 gives 10 to 120. The closed squares start and end on the same axis point, so 0 to 2 pi
    // must come from adding up the turning, as the end points alone would give an empty range.
    const Case cases[] = {
        {"closed square from the positive x axis", square, 0, TWO_PI},
        {"closed square backwards", Reversed(square), 0, TWO_PI},
        {"half circle through axis points", {1, 0, 0, 1, -1, 0}, 0, PI},
        {"half circle backwards", {-1, 0, 0, 1, 1, 0}, 0, PI},
        {"short arc", Arc({10, 30, 50}), 10 * deg, 50 * deg},
        {"short arc clockwise", Arc({50, 30, 10}), 10 * deg, 50 * deg},
        {"arc through the positive x axis", Arc({-40, -20, 0, 20, 40}), 320 * deg, 400 * deg},
        {"arc through the positive x axis clockwise", Arc({40, 20, 0, -20, -40}), 320 * deg, 400 * deg},
        {"arc from just below 2 pi", Sweep(350, 370, 5), 350 * deg, 370 * deg},
        {"there and back", Arc({10, 60, 120, 60, 20}), 10 * deg, 120 * deg},
        {"back and there", Arc({120, 60, 10, 60, 100}), 10 * deg, 120 * deg},
        {"closed circle from 10 degrees", Sweep(10, 370, 10), 10 * deg, 370 * deg},
        {"closed circle clockwise", Sweep(370, 10, 10), 10 * deg, 370 * deg},
        {"two whole turns", Sweep(10, 730, 10, 1, 2), 10 * deg, 730 * deg},
        {"a turn and a bit more", Sweep(10, 400, 10, 1, 2), 10 * deg, 400 * deg},
        {"a turn and a bit more clockwise", Sweep(400, 10, 10, 2, 1), 10 * deg, 400 * deg},
        {"a loop overlapping its start slightly", Sweep(10, 370.5, 10), 10 * deg, 370.5 * deg},
        {"two turns and a bit", Sweep(100, 850, 15, 1, 3), 100 * deg, 850 * deg},
        {"a single point", Arc({77}), 77 * deg, 77 * deg},
    };
    for (const Case &c : cases) {
        const auto [s, e] = RunRange(c.pts);
        EXPECT_NEAR(s, c.start, 1e-12) << c.what;
        EXPECT_NEAR(e, c.end, 1e-12) << c.what;
    }
}

TEST_F(AngleTest, RunRangeIgnoresWigglesWithinTheTurningTolerance)
{
    // A nearly radial back step (its turning product below tol) does not reverse.
    const Points p = {1, 0, 0.5, 0.5, 0.25, 0.25 + 1e-12, 0, 1};
    // The cross product of the second and third points is 0.5 * 1e-12 = 5e-13, far below the
    // tolerance of 1e-9, so the run still spans the whole quarter turn.
    const auto [s, e] = RunRange(p, 1e-9);
    EXPECT_NEAR(s, 0, 1e-12);
    EXPECT_NEAR(e, PI / 2, 1e-12);
}

Ranges PolylineRanges(const Points &p, double tol, int dim = 2)
{
    int n = -1;
    mth_AngleRange *r = nullptr;
    EXPECT_EQ(mth_PolylineAngleRanges(0, dim, static_cast<int>(p.size()) / dim, p.data(), tol, &n, &r), 0);
    Ranges out;
    for (int i = 0; i < n; ++i)
        out.emplace_back(r[i].start, r[i].end);
    std::free(r);
    return out;
}

TEST_F(AngleTest, PolylineRunsAreCutAtTheOrigin)
{
    // The expected angles are multiples of 45 degrees, so 5 * q is the direction of (-1, -1).
    const double q = PI / 4;
    struct Case {
        const char *what;
        Points pts;
        Ranges ranges;
    };
    // A run left with one point gives a range of zero width, as {q, q} does. Points within tol of
    // the origin belong to no run, and several in a row make no empty one. An edge can cut without
    // a point there, as from (1, 1) to (-1, -1), but the edge from (1, 0) to (2, 0) does not: its
    // line meets the origin, the edge itself stays 1 away.
    const Case cases[] = {
        {"no cut", {1, 1, -1, 1, -1, -1}, {{q, 5 * q}}},
        {"origin as the middle point", {1, 1, 0, 0, -1, 1}, {{q, q}, {3 * q, 3 * q}}},
        {"leading and trailing points at the origin", {0, 0, 1e-12, 0, 1, 1, -1, 1, 0, 0}, {{q, 3 * q}}},
        {"an edge passing the origin", {1, 1, -1, -1, -1, 1}, {{q, q}, {3 * q, 5 * q}}},
        {"an edge ending near the origin is no cut", {1, 0, 2, 0, 0, 1}, {{0, 2 * q}}},
        {"two points at the origin in a row", {1, 0, 0, 0, 0, 0, 0, 1, -1, 0}, {{0, 0}, {2 * q, 4 * q}}},
    };
    for (const Case &c : cases)
        ExpectRanges(PolylineRanges(c.pts, 1e-9), c.ranges, 1e-12, c.what);

    // Three coordinates per point; the third is not an offset from the origin.
    const Points p3 = {1, 1, 5, 0, 0, 5, -1, 1, 5};
    ExpectRanges(PolylineRanges(p3, 1e-9, 3), {{q, q}, {3 * q, 3 * q}}, 1e-12, "three coordinates");
    ExpectNothingIssued();
}

TEST_F(AngleTest, PolylineAtTheOriginIsRefused)
{
    const Points p = {0, 0, 1e-10, -1e-10, 0, 5e-10};
    // The farthest point is 5e-10 from the origin, within tol, so no run remains. The value 42
    // shows that a refused call leaves the caller's count as it was.
    int n = 42;
    mth_AngleRange *r = nullptr;
    EXPECT_EQ(mth_PolylineAngleRanges(0, 2, 3, p.data(), 1e-9, &n, &r), MTH_ORIGIN_POINT);
    EXPECT_EQ(n, 42);
    EXPECT_EQ(r, nullptr);
    ExpectIssued(MTH_ORIGIN_POINT, MPM_ERROR, "MTH_ORIGIN_POINT", "The point is at the origin or on an axis.");
}

// The ranges are filled only when status is 0. An onBoundary of 1 means the loop passes through
// the origin, and -1 that the call did not set it.
struct LoopResult {
    int status;
    Ranges ranges;
    int onBoundary;
};

// Packs the loops into one coordinate array, with a count of points, not of doubles, for each
// loop. The outputs are read and freed only on success.
LoopResult Loops(const std::vector<Points> &loops, double tol = 1e-9, int dim = 2)
{
    std::vector<int> counts;
    Points all;
    for (const Points &l : loops) {
        counts.push_back(static_cast<int>(l.size()) / dim);
        all.insert(all.end(), l.begin(), l.end());
    }
    int n = -1, onBoundary = -1;
    mth_AngleRange *r = nullptr;
    LoopResult out;
    out.status = mth_LoopAngleRanges(0, dim, static_cast<int>(loops.size()), counts.data(),
                                     static_cast<int>(all.size()) / dim, all.data(), tol, &n, &r, &onBoundary);
    out.onBoundary = onBoundary;
    if (out.status == 0) {
        for (int i = 0; i < n; ++i)
            out.ranges.emplace_back(r[i].start, r[i].end);
        std::free(r);
    }
    return out;
}

TEST_F(AngleTest, LoopRanges)
{
    const double q = PI / 4;
    struct Case {
        const char *what;
        std::vector<Points> loops;
        Ranges ranges;
        int onBoundary;
    };
    // Repeating the first point closes the turn, so the range ends at 9 * q, which is 2 pi + q;
    // without it the range stops at the last point, 7 * q. The two runs meeting at 5 * q stay
    // separate. In the last case the edge from (-1, 0) to (1, 0) cuts off the first point, yet its
    // direction 4 * q gets no range of its own because the other run ends there.
    const Case cases[] = {
        {"square around the origin, first point repeated", {{1, 1, -1, 1, -1, -1, 1, -1, 1, 1}}, {{q, 9 * q}}, 0},
        {"square around the origin, not repeated", {{1, 1, -1, 1, -1, -1, 1, -1}}, {{q, 7 * q}}, 0},
        {"around the origin in two runs", {{1, 1, -1, 1, -1, -1}, {-1, -1, 1, -1, 1, 1}},
         {{q, 5 * q}, {5 * q, 9 * q}}, 0},
        {"beside the origin", {{1, -1, 2, -1, 2, 1, 1, 1, 1, -1}}, {{7 * q, 9 * q}}, 0},
        {"beside the origin across the positive x axis, clockwise", {{1, -1, 1, 1, 2, 1, 2, -1, 1, -1}},
         {{7 * q, 9 * q}}, 0},
        {"through the origin", {{0, 0, 1, 0, 1, 1, 0, 1, 0, 0}}, {{0, 2 * q}}, 1},
        {"an edge through the origin", {{-1, 0, 1, 0, 1, 1, -1, 1, -1, 0}}, {{0, 4 * q}}, 1},
    };
    for (const Case &c : cases) {
        const LoopResult r = Loops(c.loops);
        ASSERT_EQ(r.status, 0) << c.what;
        ExpectRanges(r.ranges, c.ranges, 1e-12, c.what);
        EXPECT_EQ(r.onBoundary, c.onBoundary) << c.what;
    }
    ExpectNothingIssued();
}

TEST_F(AngleTest, LoopThroughTheOriginAtAReflexCornerIsOnTheBoundary)
{
    // The origin lies inside the loop, within tol of a reflex corner but farther than
    // tol from the lines of both its edges' feet: the loop passes through the origin.
    const double e = 4e-10, tol = 1e-9;
    // The corner (e, e) is about 5.7e-10 from the origin, within tol, so it is dropped and splits
    // the points. The first point stands alone with a range of zero width, and the rest run from
    // just under pi / 2 to 7 * pi / 4.
    const LoopResult r = Loops({{1 + e, e, e, e, e, 1 + e, -1, 1, -1, -1, 1, -1}}, tol);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.onBoundary, 1);
    ExpectRanges(r.ranges, {{std::atan2(e, 1 + e), std::atan2(e, 1 + e)}, {std::atan2(1 + e, e), 7 * PI / 4}}, 1e-12,
                 "runs on either side of the corner");
}

TEST_F(AngleTest, LoopFailures)
{
    // Beside the origin, but its points pass the origin twice: three runs.
    const LoopResult self = Loops({{0, 0, 1, 0, 1, 1, 0, 0, -1, 1, -1, 2, 0, 0, 1, 2}}, 1e-9);
    EXPECT_EQ(self.status, MTH_SELFINTERSECT_LOOP);
    ExpectIssued(MTH_SELFINTERSECT_LOOP, MPM_ERROR, "MTH_SELFINTERSECT_LOOP", "A self-intersecting loop found.");

    // Counts that reach past the points.
    const int counts[] = {3, 4};
    // The counts add up to 7 with only 4 points given, though the first loop alone would fit. The
    // call is made directly because Loops derives its counts from the points and cannot produce
    // such a mismatch.
    const double pts[] = {1, 1, -1, 1, -1, -1, 1, -1};
    int n = 0, onBoundary = 0;
    mth_AngleRange *r = nullptr;
    EXPECT_EQ(mth_LoopAngleRanges(0, 2, 2, counts, 4, pts, 1e-9, &n, &r, &onBoundary), MTH_INVALID_RANGE);
    ExpectIssued(MTH_INVALID_RANGE, MPM_ERROR, "MTH_INVALID_RANGE", "The given range is either negative or zero");
}

} // namespace
