// Tests of the knot-vector services: the linear span search and the span count against
// brute-force scans, the grouping into distinct values, and the affine
// reparametrisation of curves and surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <vector>

#include "bsp.h"
#include "bsp_test_support.h"
#include "gdx_private.h"
#include "mpm.h"

namespace {

using bsp_test::BruteSpan;
using bsp_test::RandomKnots;

// The tests below share the library start-up of the base fixture and put the allocation hook back
// after each test.
class Knots : public bsp_test::Started {
protected:
    void TearDown() override
    {
        // The hook is a global that outlives the test, so it goes back to malloc before the base
        // tear-down and the next test can run into a failing allocator.
        gdx__HeapAlloc = std::malloc;
        bsp_test::Started::TearDown();
    }
};

// ---- span search ----

TEST_F(Knots, SpanSearchExamples)
{
    // Order 3 with seven knots: the domain runs from U[2] = 0 to U[4] = 1 and has two spans,
    // number 2 on [0, 0.5] and number 3 on [0.5, 1].
    const std::vector<double> U = {0, 0, 0, 0.5, 1, 1, 1};
    struct {
        double t;
        // The side matters at a knot: at 0.5, side 1 gives the span that starts there (3) and side
        // -1 the one that ends there (2). At the domain ends no span lies on the outer side, so
        // both sides agree, and parameters outside, such as -5 and 7, fall to the first and last
        // span.
        int side, span;
    } cases[] = {{0.5, 1, 3}, {0.5, -1, 2}, {0.0, 1, 2}, {0.0, -1, 2}, {1.0, 1, 3}, {1.0, -1, 3},
                 {0.25, 1, 2}, {0.75, -1, 3}, {-5.0, 1, 2}, {7.0, -1, 3}};
    // The search takes the index of the last knot and the order, here 6 and 3, whereas the span
    // count further down takes the number of knots and the degree.
    for (const auto &c : cases)
        EXPECT_EQ(gdx__FindKnotSpanLinear(U.data(), 6, 3, c.t, c.side), c.span) << c.t << " side " << c.side;
}

// Random knot vectors with repeated knots, clamped and not, short (forward walk) and
// long (backward walk from the end for parameters past the middle).
TEST_F(Knots, SpanSearchAgreesWithAFullScan)
{
    // A fixed seed gives the same knots on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int p = 0; p <= 6; ++p) {
        for (int trial = 0; trial < 12; ++trial) {
            // n is the index of the last control point. For p = 3 it goes from 4 to 81 in steps of
            // 7, that is from 9 to 86 knots, which reaches both walks of the search.
            const int n = p + 1 + trial * 7;
            const std::vector<double> U = RandomKnots(rng, p, n, trial % 3 != 0);
            const int last = static_cast<int>(U.size()) - 1;
            std::vector<double> ts = {U.front() - 1.0, U.back() + 1.0};
            // The range reaches 0.05 past both ends of the vector, so some parameters have to be
            // clamped. On an unclamped vector the stretches before U[p] and after U[n + 1] are
            // sampled as well.
            std::uniform_real_distribution<double> any(U.front() - 0.05, U.back() + 0.05);
            for (int i = 0; i < 200; ++i)
                ts.push_back(any(rng));
            // Random parameters practically never hit a knot exactly, and only there do the two
            // sides give different spans.
            ts.insert(ts.end(), U.begin(), U.end()); // every knot, the domain ends among them
            for (double t : ts)
                for (int side : {1, -1}) {
                    const int expect = BruteSpan(U, p, t, side);
                    ASSERT_EQ(gdx__FindKnotSpanLinear(U.data(), last, p + 1, t, side), expect)
                        << "p " << p << " n " << n << " t " << t << " side " << side;
                }
        }
    }
}

// ---- span count ----

// The non-empty spans of the domain whose interior meets (t0, t1), at least 1.
int BruteCount(const std::vector<double> &U, int p, double t0, double t1)
{
    // A vector for n + 1 control points holds n + p + 2 knots, so the spans of the domain are
    // numbered p to n.
    const int n = static_cast<int>(U.size()) - p - 2;
    int count = 0;
    // Both comparisons with the range are strict, so a span that only touches it at an end is left
    // out: for (0.5, 2) over the knots 0, 1, 2, 3 the span [2, 3] fails 2 < 2 and the count is 2.
    for (int k = p; k <= n; ++k)
        if (U[k] < U[k + 1] && U[k] < t1 && U[k + 1] > t0)
            ++count;
    // A range with no interior at a knot, or one outside the domain, meets no span and still
    // counts as 1.
    return count < 1 ? 1 : count;
}

TEST_F(Knots, SpanCountExamples)
{
    // Ten knots of degree 3: the domain is U[3] = 0 to U[6] = 3, with three spans of length 1.
    const std::vector<double> U = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    const double r1[2] = {0.5, 2.5}, r2[2] = {0.5, 2.0}, r3[2] = {0.5, 0.7}, r4[2] = {0.0, 3.0};
    // The four ranges in turn cut into all three spans, end on the knot 2 without entering the
    // span after it, stay inside one span, and cover the whole domain.
    EXPECT_EQ(gdx__CountKnotSpans(0, 10, 3, U.data(), r1), 3);
    EXPECT_EQ(gdx__CountKnotSpans(0, 10, 3, U.data(), r2), 2);
    EXPECT_EQ(gdx__CountKnotSpans(0, 10, 3, U.data(), r3), 1);
    EXPECT_EQ(gdx__CountKnotSpans(0, 10, 3, U.data(), r4), 3);
}

TEST_F(Knots, SpanCountAgreesWithAFullScan)
{
    std::mt19937 rng(8);
    for (int p = 1; p <= 5; ++p)
        for (int trial = 0; trial < 10; ++trial) {
            const std::vector<double> U = RandomKnots(rng, p, p + 2 + 3 * trial, trial % 2 == 0);
            const int n = static_cast<int>(U.size()) - p - 2;
            std::uniform_real_distribution<double> in(U[p], U[n + 1]);
            // Both limits are included, so the picked knots go from the domain's start U[p] to its
            // end U[n + 1].
            std::uniform_int_distribution<int> pick(p, n + 1);
            for (int i = 0; i < 100; ++i) {
                // Every third lower end and every fourth upper end is a knot, so at every twelfth
                // pass both are, and they may be the same one. That covers the touching and empty
                // ranges random values would miss.
                double t0 = i % 3 == 0 ? U[pick(rng)] : in(rng);
                double t1 = i % 4 == 0 ? U[pick(rng)] : in(rng);
                // The count is asked for an ordered range; equal ends stay as they are and must
                // give 1.
                if (t1 < t0)
                    std::swap(t0, t1);
                const double range[2] = {t0, t1};
                ASSERT_EQ(gdx__CountKnotSpans(0, static_cast<int>(U.size()), p, U.data(), range),
                          BruteCount(U, p, t0, t1))
                    << "p " << p << " [" << t0 << ", " << t1 << "]";
            }
        }
}

// Ranges at or past the last knot stay inside the array (the knots lie in a vector of
// their exact size, so a read past it is caught).
TEST_F(Knots, SpanCountNeverReadsPastTheKnots)
{
    for (int p : {0, 1, 3}) {
        std::vector<double> U(static_cast<std::size_t>(p + 1), 0.0);
        U.push_back(0.5);
        // The vector ends up with 2p + 3 knots, for p = 3 four zeros, 0.5 and four ones, so it has
        // exactly two non-empty spans.
        U.resize(U.size() + p + 1, 1.0);
        const int K = static_cast<int>(U.size());
        // The ranges lie on the last knot, start on it, lie past it, run over it from inside, and
        // end on the first knot.
        const double ranges[][2] = {{1.0, 1.0}, {1.0, 5.0}, {2.0, 3.0}, {0.2, 9.0}, {-1.0, 0.0}};
        for (const auto &r : ranges) {
            const int count = gdx__CountKnotSpans(0, K, p, U.data(), r);
            // With two spans in the domain and a minimum of 1, no other counts are possible; the
            // exact values are left to the tests above.
            EXPECT_GE(count, 1);
            EXPECT_LE(count, 2);
        }
    }
}

// ---- distinct knots ----

struct Groups {
    // The start value -1 is no valid count, so a 0 seen later was written by the call. The null
    // pointers let the destructor run even when the call wrote nothing.
    int count = -1;
    double *values = nullptr;
    int *mult = nullptr;
    // Frees the arrays also when an ASSERT leaves the test early. The object owns them and must
    // not be copied, or both copies would free the same blocks.
    ~Groups()
    {
        std::free(values);
        std::free(mult);
    }
};

TEST_F(Knots, DistinctKnotsGroupWithinTheTolerance)
{
    // The rows bracket the tolerance: a knot 0.6e-10 from its group's first knot joins it, one
    // 1.2e-10 away starts a new group. In the rising run 1.8e-10 therefore joins 1.2e-10, giving
    // two groups of two.
    struct Case {
        const char *name;
        std::vector<double> knots;
        std::vector<double> values;
        std::vector<int> mult;
    } cases[] = {
        {"example", {0, 0, 1e-11, 0.5, 1, 1}, {0, 0.5, 1}, {3, 1, 2}},
        // Each knot is measured against the group's first knot: a slowly rising run
        // splits.
        {"rising run", {0, 0.6e-10, 1.2e-10, 1.8e-10, 1}, {0, 1.2e-10, 1}, {2, 2, 1}},
        {"just outside", {0, 1.5e-10, 1}, {0, 1.5e-10, 1}, {1, 1, 1}},
        {"single", {3}, {3}, {1}},
    };
    for (const Case &c : cases) {
        Groups g;
        ASSERT_EQ(gdx__DistinctKnots(0, static_cast<int>(c.knots.size()), c.knots.data(), &g.count, &g.values, &g.mult),
                  0)
            << c.name;
        ASSERT_EQ(g.count, static_cast<int>(c.values.size())) << c.name;
        for (int i = 0; i < g.count; ++i) {
            // Exact equality holds because a group's value is its first knot itself, not a mean:
            // 0, 0 and 1e-11 give 0.
            EXPECT_EQ(g.values[i], c.values[i]) << c.name << " " << i;
            EXPECT_EQ(g.mult[i], c.mult[i]) << c.name << " " << i;
        }
    }
}

TEST_F(Knots, DistinctKnotsAgreeWithACountingMap)
{
    std::mt19937 rng(9);
    for (int trial = 0; trial < 40; ++trial) {
        const int p = 1 + trial % 5;
        const std::vector<double> U = RandomKnots(rng, p, p + 3 + trial, trial % 2 == 0);
        // The map groups by exact equality, so it is a valid reference only while different random
        // knots lie further apart than the grouping tolerance.
        std::map<double, int> ref;
        for (double u : U)
            ++ref[u];
        Groups g;
        ASSERT_EQ(gdx__DistinctKnots(0, static_cast<int>(U.size()), U.data(), &g.count, &g.values, &g.mult), 0);
        ASSERT_EQ(g.count, static_cast<int>(ref.size()));
        int i = 0;
        // A map is walked in ascending key order, the order in which the groups must come out.
        for (const auto &[value, mult] : ref) {
            EXPECT_EQ(g.values[i], value);
            EXPECT_EQ(g.mult[i], mult);
            ++i;
        }
    }
}

TEST_F(Knots, DistinctKnotsOfNothingAreNull)
{
    Groups g;
    g.values = static_cast<double *>(std::malloc(8)); // overwritten, so freed here
    double *old_values = g.values;
    ASSERT_EQ(gdx__DistinctKnots(0, 0, nullptr, &g.count, &g.values, &g.mult), 0);
    std::free(old_values);
    EXPECT_EQ(g.count, 0);
    EXPECT_EQ(g.values, nullptr);
    EXPECT_EQ(g.mult, nullptr);
}

int g_allowed = 0;
void *FailingAlloc(std::size_t bytes)
{
    // The counter is tested before it drops: with 1 allowed, the first request sees 1 and
    // succeeds, and the second sees 0 and fails, as do those after it.
    if (g_allowed-- <= 0)
        return nullptr;
    return std::malloc(bytes);
}

TEST_F(Knots, DistinctKnotsOutOfMemory)
{
    const std::vector<double> U = {0, 0, 0.5, 1, 1};
    // With 0 the first allocation fails; with 1 the second fails while the first block is already
    // held, so that block has to be released again.
    for (int allowed : {0, 1}) {
        mpm_DiscardPending(0);
        g_allowed = allowed;
        gdx__HeapAlloc = FailingAlloc;
        Groups g;
        EXPECT_EQ(gdx__DistinctKnots(0, 5, U.data(), &g.count, &g.values, &g.mult), GDX_NOMEMORY);
        // Restored before the remaining checks, which should not depend on the failing hook.
        gdx__HeapAlloc = std::malloc;
        EXPECT_EQ(mpm_LastCode(), GDX_NOMEMORY);
        EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
        EXPECT_EQ(g.count, 0);
        EXPECT_EQ(g.values, nullptr);
        EXPECT_EQ(g.mult, nullptr);
    }
}

// ---- reparametrisation ----

struct CurveHolder {
    // Owned by the holder and released on every way out of a test. A copied holder would release
    // the record twice.
    gdx_nurb_curve *c;
    ~CurveHolder() { mda_FreeMem(0, c); }
};

TEST_F(Knots, ReparmOfAClampedCurve)
{
    std::mt19937 rng(10);
    // The domain is [2, 6], so the map to [0, 1] is (u - 2) / 4: the knot 3 goes to 0.25 and the
    // double knot 4.5 to 0.625.
    const std::vector<double> U = {2, 2, 2, 2, 3, 4.5, 4.5, 6, 6, 6, 6};
    struct Case {
        double b0, b1;
        // The bounds must go through the same map as the knots: 3 and 5 become 0.25 and 0.75, not
        // the ends of the new domain.
        double e0, e1;
    } cases[] = {{2, 6, 0, 1}, {3, 5, 0.25, 0.75}, {2, 5, 0, 0.75}};
    for (const Case &bc : cases) {
        CurveHolder h{bsp_test::MakeCurve(3, U, bsp_test::RandomPoints(rng, 7), {}, false)};
        h.c->bounds[0] = bc.b0;
        h.c->bounds[1] = bc.b1;
        ASSERT_EQ(gdx__ReparmNurbCurveKnots(0, h.c, 0.0, 1.0), 0);
        const double expect[] = {0, 0, 0, 0, 0.25, 0.625, 0.625, 1, 1, 1, 1};
        for (int i = 0; i < 11; ++i)
            EXPECT_DOUBLE_EQ(h.c->knots[i], expect[i]) << i;
        EXPECT_EQ(h.c->knots[5], h.c->knots[6]); // multiplicities stay exact
        EXPECT_DOUBLE_EQ(h.c->bounds[0], bc.e0);
        EXPECT_DOUBLE_EQ(h.c->bounds[1], bc.e1);
    }
}

// Reparametrisation changes the parameter, never the shape: the new curve at
// start + (x - a) (end - start) / (b - a) is the old one at x.
TEST_F(Knots, ReparmKeepsTheShape)
{
    std::mt19937 rng(11);
    for (int p = 1; p <= 5; ++p)
        for (bool clamped : {true, false}) {
            const int n = p + 4;
            const std::vector<double> U = RandomKnots(rng, p, n, clamped);
            const auto pts = bsp_test::RandomPoints(rng, n + 1);
            const auto ws = bsp_test::RandomWeights(rng, n + 1);
            CurveHolder before{bsp_test::MakeCurve(p, U, pts, ws, true)};
            // The call works in place, so a second record of the same data stays behind as the
            // reference.
            CurveHolder after{bsp_test::MakeCurve(p, U, pts, ws, true)};
            // The unclamped record is flagged periodic here; the surface test below covers an
            // unclamped direction without the flag.
            after.c->periodic = clamped ? 0 : 1;
            const double start = -3.0, end = 5.0;
            ASSERT_EQ(gdx__ReparmNurbCurveKnots(0, after.c, start, end), 0);
            // The ends of the domain must hit the targets exactly, not just within rounding.
            // Without clamping, the knots before p and after n + 1 lie outside [start, end].
            EXPECT_EQ(after.c->knots[p], start);
            EXPECT_EQ(after.c->knots[n + 1], end);
            EXPECT_EQ(after.c->bounds[0], start);
            EXPECT_EQ(after.c->bounds[1], end);
            for (int i = 0; i < 100; ++i) {
                const double x = i / 99.0; // old domain [0, 1]
                const double y = start + x * (end - start);
                EXPECT_LT(bsp_test::Distance(bsp_test::CurvePoint(before.c, x), bsp_test::CurvePoint(after.c, y)),
                          1e-12)
                    << "p " << p << " clamped " << clamped << " x " << x;
            }
        }
}

TEST_F(Knots, ReparmRefusalsAndNoOp)
{
    std::mt19937 rng(12);
    const std::vector<double> U = {0, 0, 0.5, 1, 1};
    CurveHolder h{bsp_test::MakeCurve(1, U, bsp_test::RandomPoints(rng, 3), {}, false)};
    const std::vector<double> old = bsp_test::Knots(h.c);
    // Empty, reversed, NaN and infinite targets. A NaN compares false with everything, so a plain
    // start >= end test would let it through.
    for (auto [s, e] : {std::pair{1.0, 1.0}, std::pair{2.0, 1.0}, std::pair{0.0, std::nan("")},
                        std::pair{-HUGE_VAL, 1.0}}) {
        mpm_DiscardPending(0);
        EXPECT_EQ(gdx__ReparmNurbCurveKnots(0, h.c, s, e), GDX_BADDATA);
        EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
        EXPECT_EQ(bsp_test::Knots(h.c), old);
    }
    // A record whose domain is empty cannot be mapped (no division by its length).
    for (int i = 0; i < 5; ++i)
        h.c->knots[i] = 1.0;
    mpm_DiscardPending(0);
    EXPECT_EQ(gdx__ReparmNurbCurveKnots(0, h.c, 0.0, 2.0), GDX_BADDATA);
    EXPECT_EQ(bsp_test::Knots(h.c), std::vector<double>(5, 1.0));
}

TEST_F(Knots, ReparmToTheSameDomainChangesNothing)
{
    std::mt19937 rng(13);
    const std::vector<double> U = {0, 0, 0, 0.3, 1, 1, 1};
    CurveHolder h{bsp_test::MakeCurve(2, U, bsp_test::RandomPoints(rng, 4), {}, false)};
    // Bounds strictly inside the domain show that this call does not reset them to its ends.
    h.c->bounds[0] = 0.1;
    h.c->bounds[1] = 0.9;
    ASSERT_EQ(gdx__ReparmNurbCurveKnots(0, h.c, 0.0, 1.0), 0);
    EXPECT_EQ(bsp_test::Knots(h.c), U);
    EXPECT_EQ(h.c->bounds[0], 0.1);
    EXPECT_EQ(h.c->bounds[1], 0.9);
}

struct SurfHolder {
    gdx_nurb_surf *s;
    ~SurfHolder() { mda_FreeMem(0, s); }
};

std::vector<std::vector<bsp_test::Point4>> RandomNet(std::mt19937 &rng, int nu, int nv)
{
    std::uniform_real_distribution<double> c(-1, 1), w(0.5, 2);
    std::vector<std::vector<bsp_test::Point4>> net(nv, std::vector<bsp_test::Point4>(nu));
    for (auto &row : net)
        for (auto &q : row) {
            const double wt = w(rng);
            // The coordinates are stored multiplied by the weight. Weights from 0.5 to 2 keep the
            // denominator of the surface point well away from zero.
            q = {{wt * c(rng), wt * c(rng), wt * c(rng), wt}};
        }
    return net;
}

// Both directions map onto their own targets; an unclamped direction that is not
// periodic (an open surface) keeps its shape too.
TEST_F(Knots, SurfaceReparmKeepsTheShapeInBothDirections)
{
    std::mt19937 rng(14);
    const std::vector<double> uk = RandomKnots(rng, 2, 5, false); // unclamped, u_periodic 0
    const std::vector<double> vk = {1, 1, 1, 1, 2, 3, 3, 3, 3};    // clamped on [1, 3]
    const auto net = RandomNet(rng, 6, 5);
    SurfHolder before{bsp_test::MakeSurf(2, 3, uk, vk, net, true)};
    SurfHolder after{bsp_test::MakeSurf(2, 3, uk, vk, net, true)};
    // Only the lower v bound is moved inside, so it must go to 10 + (1.5 - 1) * 5 = 12.5 while the
    // upper one lands on 20.
    after.s->v_bounds[0] = 1.5;
    ASSERT_EQ(gdx__ReparmNurbSurfKnots(0, after.s, 0.0, 1.0, 10.0, 20.0), 0);
    EXPECT_EQ(after.s->u_knots[2], 0.0);
    EXPECT_EQ(after.s->u_knots[6], 1.0);
    const double vexpect[] = {10, 10, 10, 10, 15, 20, 20, 20, 20};
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(after.s->v_knots[i], vexpect[i]);
    EXPECT_DOUBLE_EQ(after.s->v_bounds[0], 12.5);
    EXPECT_EQ(after.s->v_bounds[1], 20.0);
    EXPECT_EQ(after.s->u_bounds[0], 0.0);
    EXPECT_EQ(after.s->u_bounds[1], 1.0);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            // The u target [0, 1] equals the old domain, so x serves both records; y runs over [1,
            // 3] and is mapped by the factor 5.
            const double x = i / 11.0, y = 1.0 + 2.0 * j / 11.0;
            EXPECT_LT(bsp_test::Distance(bsp_test::SurfPoint(before.s, x, y),
                                         bsp_test::SurfPoint(after.s, x, 10.0 + (y - 1.0) * 5.0)),
                      1e-12);
        }
    // A refused target in one direction leaves the other alone too.
    const std::vector<double> u_now(after.s->u_knots, after.s->u_knots + after.s->num_of_u_knots);
    mpm_DiscardPending(0);
    // The u target is valid and would stretch the knots by 4. Finding them unchanged shows that
    // both targets are checked before either direction is written.
    EXPECT_EQ(gdx__ReparmNurbSurfKnots(0, after.s, 0.0, 4.0, 1.0, 1.0), GDX_BADDATA);
    EXPECT_EQ(std::vector<double>(after.s->u_knots, after.s->u_knots + after.s->num_of_u_knots), u_now);
}

} // namespace
