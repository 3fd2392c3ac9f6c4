// Tests of knot insertion into curves and surfaces (shape unchanged, the exact knot
// vectors and multiplicities, snapping, the multiplicity cap, domain ends, failures
// that leave the record as it was) and of the knot-removal error table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <vector>

#include "bsp.h"
#include "bsp_test_support.h"
#include "gdx_private.h"
#include "mda_mem_private.h"
#include "mpm.h"

namespace {

using bsp_test::CurvePoint;
using bsp_test::Distance;
using bsp_test::Knots;
using bsp_test::MakeCurve;
using bsp_test::RandomKnots;
using bsp_test::RandomPoints;
using bsp_test::RandomWeights;

// Checks knot insertion against two independent yardsticks: a knot vector reckoned by plain
// counting and sorting, and an unchanged twin record sampled over the domain. Curves come first,
// then surfaces through the same Reckon, then the removal errors of interior knots. The failure
// tests swap gdx__HeapAlloc or mda__HeapAlloc for functions that grant a set number of requests
// and then return null. Their budgets are globals, so a test sets the budget, installs the hook,
// makes the one call under test and puts the real allocator back before it compares the records.
int g_allowed = 0;
void *FailingGdxAlloc(std::size_t bytes)
{
    // The count is read before it is lowered: with 1, the first request is granted and the second
    // refused. It then goes negative, so later requests are refused too until it is set again.
    if (g_allowed-- <= 0)
        return nullptr;
    return std::malloc(bytes);
}
int g_blocks_allowed = 0;
// The real block allocator, saved by SetUp before a test installs its hook. FailingBlockAlloc
// forwards to it; if it were read with the hook in place it would be FailingBlockAlloc itself, and
// forwarding would use up the budget and end in null.
void *(*g_block_heap)(std::size_t) = nullptr;
void *FailingBlockAlloc(std::size_t bytes)
{
    if (g_blocks_allowed-- <= 0)
        return nullptr;
    return g_block_heap(bytes);
}

// Puts both allocator hooks back after a test, even one that an ASSERT ended while a hook was
// installed, and does so before the base class tears down.
class Insert : public bsp_test::Started {
protected:
    void SetUp() override
    {
        bsp_test::Started::SetUp();
        g_block_heap = mda__HeapAlloc;
    }
    void TearDown() override
    {
        gdx__HeapAlloc = std::malloc;
        mda__HeapAlloc = g_block_heap;
        bsp_test::Started::TearDown();
    }
};

// Owns one record and frees it at scope end, which also covers a test that an ASSERT leaves early.
// Copying is deleted because two owners would free the same record twice.
struct Curve {
    gdx_nurb_curve *c;
    explicit Curve(gdx_nurb_curve *rec) : c(rec) {}
    Curve(const Curve &) = delete;
    ~Curve() { mda_FreeMem(0, c); }
};

// Two records of the same curve: one to change, one to compare with.
struct CurvePair {
    Curve work, ref;
    CurvePair(int p, const std::vector<double> &U, const std::vector<std::array<double, 3>> &pts,
              const std::vector<double> &ws, bool rational)
        : work(MakeCurve(p, U, pts, ws, rational)), ref(MakeCurve(p, U, pts, ws, rational))
    {
    }
};

double MaxDeviation(const gdx_nurb_curve *a, const gdx_nurb_curve *b, std::mt19937 &rng, int count)
{
    const double lo = a->knots[a->degree], hi = a->knots[a->num_of_ctrl_pts];
    std::uniform_real_distribution<double> in(lo, hi);
    double worst = 0.0;
    for (int i = 0; i < count; ++i) {
        // The distribution covers the half-open range [lo, hi), so the upper end has to be asked
        // for by itself. With a count of 1000, the two ends are followed by 998 random parameters.
        const double t = i == 0 ? lo : i == 1 ? hi : in(rng);
        worst = std::max(worst, Distance(CurvePoint(a, t), CurvePoint(b, t)));
    }
    return worst;
}

TEST_F(Insert, BezierCubicAtOneHalfTwice)
{
    std::mt19937 rng(1);
    const std::vector<double> U = {0, 0, 0, 0, 1, 1, 1, 1};
    CurvePair c(3, U, RandomPoints(rng, 4), {}, false);
    // Starts at a value that no multiplicity can have, so an output left unwritten fails the check
    // below.
    int mult = -1;
    ASSERT_EQ(gdx__InsertNurbCurveKnot(0, c.work.c, 0.5, 2, &mult), 0);
    EXPECT_EQ(mult, 2);
    EXPECT_EQ(Knots(c.work.c), (std::vector<double>{0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1}));
    EXPECT_EQ(c.work.c->num_of_ctrl_pts, 6);
    EXPECT_EQ(c.work.c->num_of_knots, 10);
    EXPECT_LT(MaxDeviation(c.work.c, c.ref.c, rng, 1000), 1e-12);
    EXPECT_EQ(c.work.c->bounds[0], 0.0);
    EXPECT_EQ(c.work.c->bounds[1], 1.0);
}

// The value inserted, the existing occurrences and the insertions that a reference
// reckoning expects: snap onto the one knot within 1e-10, cap at multiplicity p.
struct Expected {
    std::vector<double> knots;
    // Occurrences of the value after the insertion, those already present included.
    int multiplicity;
};
Expected Reckon(const std::vector<double> &U, int p, double t, int times)
{
    // After the snap, value is exactly a stored knot, which the exact count below relies on. With
    // degree 2, a single 0.5 and t = 0.5 + 4e-11, value becomes 0.5, s is 1, and 3 requested
    // insertions are cut to r = 1, giving multiplicity 2.
    double value = t;
    for (double u : U)
        if (std::fabs(u - t) <= 1e-10)
            value = u;
    const int s = static_cast<int>(std::count(U.begin(), U.end(), value));
    // At a clamped end s is p + 1 and p - s is -1; the outer max turns that, like a negative
    // times, into no insertion.
    const int r = std::max(0, std::min(times, p - s));
    Expected e{U, s + r};
    e.knots.insert(e.knots.end(), static_cast<std::size_t>(r), value);
    std::sort(e.knots.begin(), e.knots.end());
    return e;
}

// Every kind of value on random curves of degrees 1 to 5, rational or not, clamped or
// not: a new value, an existing knot of each multiplicity, a value within KNOT_TOL of a
// knot on either side, the domain ends; times up to p + 1.
TEST_F(Insert, CurveShapeKnotsAndMultiplicity)
{
    std::mt19937 rng(2);
    for (int p = 1; p <= 5; ++p)
        for (int variant = 0; variant < 4; ++variant) {
            // Variants 0 to 3 are clamped polynomial, unclamped polynomial, clamped rational and
            // unclamped rational.
            const bool clamped = variant % 2 == 0;
            const bool rational = variant >= 2;
            // n is the index of the last point, so there are n + 1 points, n + p + 2 knots, and a
            // domain from U[p] to U[n + 1]. The interior knots U[p + 1] to U[n] join the values
            // below.
            const int n = p + 6;
            const std::vector<double> U = RandomKnots(rng, p, n, clamped);
            const auto pts = RandomPoints(rng, n + 1);
            const auto ws = rational ? RandomWeights(rng, n + 1) : std::vector<double>{};
            std::vector<double> values = {0.37, 0.013, U[p], U[n + 1]};
            for (int k = p + 1; k <= n; ++k)
                values.push_back(U[k]);
            // The offsets stay within 1e-10 of the knot, so the result must hold the stored knot
            // and not the value passed in.
            values.push_back(U[p + 1] + 4e-11);
            values.push_back(U[n] - 4e-11);
            values.push_back(U[n + 1] + 5e-11); // just outside, snapped onto the end
            for (double t : values)
                for (int times = 1; times <= p + 1; ++times) {
                    CurvePair c(p, U, pts, ws, rational);
                    const Expected e = Reckon(U, p, t, times);
                    int mult = -1;
                    ASSERT_EQ(gdx__InsertNurbCurveKnot(0, c.work.c, t, times, &mult), 0);
                    const std::string where = "p " + std::to_string(p) + " variant " + std::to_string(variant) +
                                              " t " + std::to_string(t) + " times " + std::to_string(times);
                    EXPECT_EQ(Knots(c.work.c), e.knots) << where;
                    EXPECT_EQ(mult, e.multiplicity) << where;
                    const int added = static_cast<int>(e.knots.size() - U.size());
                    EXPECT_EQ(c.work.c->num_of_ctrl_pts, n + 1 + added) << where;
                    EXPECT_EQ(c.work.c->num_of_knots, static_cast<int>(U.size()) + added) << where;
                    EXPECT_LT(MaxDeviation(c.work.c, c.ref.c, rng, 1000), 1e-12) << where;
                }
        }
}

// At the end of a clamped curve the value already has p + 1 occurrences: nothing is
// inserted, and the multiplicity reported is p + 1.
TEST_F(Insert, ClampedEndsTakeNothing)
{
    std::mt19937 rng(3);
    const std::vector<double> U = {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1};
    // The last two values lie outside the domain but within the snapping distance, so they count
    // as the ends: for degree 3 the value already occurs 4 times, and the 2 insertions asked for
    // become none.
    for (double t : {0.0, 1.0, 1.0 + 5e-11, -5e-11}) {
        CurvePair c(3, U, RandomPoints(rng, 6), {}, false);
        int mult = -1;
        ASSERT_EQ(gdx__InsertNurbCurveKnot(0, c.work.c, t, 2, &mult), 0);
        EXPECT_EQ(mult, 4) << t;
        EXPECT_EQ(Knots(c.work.c), U) << t;
        EXPECT_EQ(c.work.c->num_of_ctrl_pts, 6);
    }
}

TEST_F(Insert, ZeroTimesReportsTheExistingMultiplicity)
{
    std::mt19937 rng(4);
    const std::vector<double> U = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
    CurvePair c(2, U, RandomPoints(rng, 5), {}, false);
    int mult = -1;
    ASSERT_EQ(gdx__InsertNurbCurveKnot(0, c.work.c, 0.5, 0, &mult), 0);
    EXPECT_EQ(mult, 2);
    // A negative count acts like zero: the call succeeds, inserts nothing and reports 0
    // occurrences, since 0.25 is not a knot.
    ASSERT_EQ(gdx__InsertNurbCurveKnot(0, c.work.c, 0.25, -3, &mult), 0);
    EXPECT_EQ(mult, 0);
    EXPECT_EQ(Knots(c.work.c), U);
}

// Exact equality of the counts, the knots and the four doubles of each point. The counts are
// compared first, so the point comparison reads the same length from b as from a. Degree, order
// and bounds are not looked at.
bool SameCurveRecord(const gdx_nurb_curve *a, const gdx_nurb_curve *b)
{
    return a->num_of_knots == b->num_of_knots && a->num_of_ctrl_pts == b->num_of_ctrl_pts &&
           Knots(a) == Knots(b) &&
           std::equal(a->ctrl_pts, a->ctrl_pts + 4 * a->num_of_ctrl_pts, b->ctrl_pts);
}

TEST_F(Insert, RefusedInputLeavesTheCurveAlone)
{
    std::mt19937 rng(5);
    const std::vector<double> U = {0, 0, 0, 0.5, 1, 1, 1};
    const auto pts = RandomPoints(rng, 4);
    // The first two lie outside the domain [0, 1] by more than the snapping distance of 1e-10. NaN
    // compares false with any number, so a plain test for below or above the domain would let it
    // through.
    for (double t : {1.0 + 1e-6, -1e-3, std::nan(""), HUGE_VAL}) {
        CurvePair c(2, U, pts, {}, false);
        mpm_DiscardPending(0);
        EXPECT_EQ(gdx__InsertNurbCurveKnot(0, c.work.c, t, 1, nullptr), GDX_BADDATA) << t;
        EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
        EXPECT_TRUE(SameCurveRecord(c.work.c, c.ref.c)) << t;
    }
    // Inconsistent records.
    struct Case {
        const char *name;
        // Breaks one rule and moves the dependent fields along where needed, so that no other
        // check explains the refusal. Two points with 5 knots, for example, still satisfy 2 + 2 +
        // 1 = 5 but are fewer than the 3 points that degree 2 needs; degree 31 comes with order
        // 32.
        void (*spoil)(gdx_nurb_curve *);
        mpm_MsgCode code;
    } cases[] = {
        {"degree 31", [](gdx_nurb_curve *c) { c->degree = 31; c->order = 32; }, GDX_MAXDEGEXCEEDED},
        {"order", [](gdx_nurb_curve *c) { c->order = 2; }, GDX_BADDATA},
        {"knot count", [](gdx_nurb_curve *c) { c->num_of_knots = 6; }, GDX_BADDATA},
        {"too few points", [](gdx_nurb_curve *c) { c->num_of_ctrl_pts = 2; c->num_of_knots = 5; }, GDX_BADDATA},
        {"negative degree", [](gdx_nurb_curve *c) { c->degree = -1; c->order = 0; }, GDX_BADDATA},
        {"empty domain", [](gdx_nurb_curve *c) { c->knots[3] = 0.0; c->knots[4] = c->knots[5] = c->knots[6] = 0.0; },
         GDX_BADDATA},
    };
    for (const Case &k : cases) {
        Curve c(MakeCurve(2, U, pts, {}, false));
        k.spoil(c.c);
        mpm_DiscardPending(0);
        EXPECT_EQ(gdx__InsertNurbCurveKnot(0, c.c, 0.25, 1, nullptr), k.code) << k.name;
        EXPECT_EQ(mpm_LastCode(), k.code) << k.name;
    }
}

// A work array that cannot be had: NOMEMORY, FATAL, the curve unchanged.
TEST_F(Insert, CurveWorkArraysOutOfMemory)
{
    std::mt19937 rng(6);
    const std::vector<double> U = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    const auto pts = RandomPoints(rng, 5);
    for (int allowed : {0, 1}) {
        // Built before the hook goes in, so the budget is spent by the insertion alone. With 0 its
        // first work array is refused; with 1 the second is, while the first is already held.
        CurvePair c(3, U, pts, {}, false);
        mpm_DiscardPending(0);
        g_allowed = allowed;
        gdx__HeapAlloc = FailingGdxAlloc;
        EXPECT_EQ(gdx__InsertNurbCurveKnot(0, c.work.c, 0.25, 2, nullptr), GDX_NOMEMORY);
        gdx__HeapAlloc = std::malloc;
        EXPECT_EQ(mpm_LastSeverity(), MPM_FATAL);
        EXPECT_TRUE(SameCurveRecord(c.work.c, c.ref.c));
    }
}

// A block that cannot be resized (the knots, or the points after the knots): the code
// of the block operation, and a curve that still has its old knots, points and counts.
TEST_F(Insert, CurveBlockFailureKeepsTheCurve)
{
    std::mt19937 rng(7);
    const std::vector<double> U = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    const auto pts = RandomPoints(rng, 5);
    // With 1 the block for the knots has already been granted when the one for the points is
    // refused, so the old knots must still be there although their own resize could go ahead.
    for (int allowed : {0, 1}) {
        CurvePair c(3, U, pts, {}, false);
        mpm_DiscardPending(0);
        g_blocks_allowed = allowed;
        mda__HeapAlloc = FailingBlockAlloc;
        const int rc = gdx__InsertNurbCurveKnot(0, c.work.c, 0.25, 2, nullptr);
        mda__HeapAlloc = g_block_heap;
        EXPECT_NE(rc, 0);
        EXPECT_EQ(rc, mpm_LastCode());
        EXPECT_TRUE(SameCurveRecord(c.work.c, c.ref.c)) << "allowed " << allowed;
        // And it stays usable: the insertion succeeds afterwards.
        ASSERT_EQ(gdx__InsertNurbCurveKnot(0, c.work.c, 0.25, 2, nullptr), 0);
        EXPECT_LT(MaxDeviation(c.work.c, c.ref.c, rng, 200), 1e-12);
    }
}

TEST_F(Insert, InsertPointsRefusesCountsAndSpansOutsideTheTriangle)
{
    std::mt19937 rng(8);
    const std::vector<double> U = {0, 0, 0, 0.3, 0.6, 1, 1, 1};
    Curve c(MakeCurve(2, U, RandomPoints(rng, 5), {}, false));
    // The first three cases pair the correct span of 0.45, which is 3, with an r that is refused;
    // r = 3 is more than the degree. The others keep r at 1 and take a span below the degree 2 or
    // above 5, the one beyond the last point.
    struct {
        int span, r;
    } cases[] = {{3, 0}, {3, 3}, {3, -1}, {1, 1}, {6, 1}, {40, 1}};
    for (const auto &k : cases) {
        std::vector<double> out(4 * 8, 9.0);
        mpm_DiscardPending(0);
        EXPECT_EQ(gdx__KnotInsertPoints(0, c.c, 0.45, k.span, k.r, out.data()), GDX_BADDATA)
            << "span " << k.span << " r " << k.r;
        for (double v : out)
            ASSERT_EQ(v, 9.0);
    }
}

// The span beyond the last control point (clamping an unclamped end): the points of an
// (r)-fold insertion of the domain end there are those of the same insertion made by
// the curve routine, except the last one, whose basis function vanishes on the domain.
TEST_F(Insert, InsertPointsAtTheSpanBeyondTheLastPoint)
{
    std::mt19937 rng(9);
    // Degree 1 is left out because r = p - 1 would be 0, a count that gdx__KnotInsertPoints
    // refuses.
    for (int p = 2; p <= 5; ++p) {
        const int n = p + 3;
        const std::vector<double> U = RandomKnots(rng, p, n, false);
        CurvePair c(p, U, RandomPoints(rng, n + 1), RandomWeights(rng, n + 1), true);
        const int r = p - 1;
        std::vector<double> out(4 * static_cast<std::size_t>(p + r - 1));
        ASSERT_EQ(gdx__KnotInsertPoints(0, c.ref.c, U[n + 1], n + 1, r, out.data()), 0);
        int mult = 0;
        ASSERT_EQ(gdx__InsertNurbCurveKnot(0, c.work.c, U[n + 1], r, &mult), 0);
        // The end knot of this unclamped curve occurs once, so p - 1 insertions bring it to
        // exactly p. Had the cap cut the insertion short, the two sets of points could not be
        // compared.
        ASSERT_EQ(mult, p);
        // New points n - p + 2 ... n + r; the last one is left out.
        for (int i = 0; i < p + r - 2; ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(out[4 * i + k], c.work.c->ctrl_pts[4 * (n - p + 2 + i) + k], 1e-12)
                    << "p " << p << " point " << i;
    }
}

// ---- surfaces ----

struct Surf {
    gdx_nurb_surf *s;
    explicit Surf(gdx_nurb_surf *rec) : s(rec) {}
    Surf(const Surf &) = delete;
    ~Surf() { mda_FreeMem(0, s); }
};

// A net in homogeneous form, indexed by v row and then u column. Coordinates are stored multiplied
// by the weight: 0.5 with weight 2 becomes 1. Weights stay between 0.5 and 2, so the division by
// the weight stays well away from zero.
std::vector<std::vector<bsp_test::Point4>> RandomNet(std::mt19937 &rng, int nu, int nv)
{
    std::uniform_real_distribution<double> c(-1, 1), w(0.5, 2);
    std::vector<std::vector<bsp_test::Point4>> net(nv, std::vector<bsp_test::Point4>(nu));
    for (auto &row : net)
        for (auto &q : row) {
            const double wt = w(rng);
            q = {{wt * c(rng), wt * c(rng), wt * c(rng), wt}};
        }
    return net;
}

double SurfDeviation(const gdx_nurb_surf *a, const gdx_nurb_surf *b, std::mt19937 &rng, int count)
{
    std::uniform_real_distribution<double> uu(a->u_knots[a->u_degree], a->u_knots[a->num_of_u_ctrl_pts]);
    std::uniform_real_distribution<double> vv(a->v_knots[a->v_degree], a->v_knots[a->num_of_v_ctrl_pts]);
    double worst = 0.0;
    for (int i = 0; i < count; ++i) {
        const double u = uu(rng), v = vv(rng);
        worst = std::max(worst, Distance(bsp_test::SurfPoint(a, u, v), bsp_test::SurfPoint(b, u, v)));
    }
    return worst;
}

TEST_F(Insert, SurfaceInEitherDirection)
{
    std::mt19937 rng(10);
    for (int trial = 0; trial < 6; ++trial) {
        // Degrees run through (1, 3), (2, 2) and (3, 1), with last point indices (5, 6), (6, 5)
        // and (7, 4), so the two directions differ in size even where the degrees agree.
        const int pu = 1 + trial % 3, pv = 3 - trial % 3;
        const int nu = pu + 4, nv = pv + 3;
        const std::vector<double> uk = RandomKnots(rng, pu, nu, trial % 2 == 0);
        const std::vector<double> vk = RandomKnots(rng, pv, nv, trial % 2 == 1);
        const auto net = RandomNet(rng, nu + 1, nv + 1);
        for (bool in_u : {true, false}) {
            const int p = in_u ? pu : pv;
            const std::vector<double> &K = in_u ? uk : vk;
            const int n = in_u ? nu : nv;
            for (double t : {0.41, K[p + 1], K[n] + 3e-11})
                for (int times : {1, p + 1}) {
                    Surf work(bsp_test::MakeSurf(pu, pv, uk, vk, net, true));
                    Surf ref(bsp_test::MakeSurf(pu, pv, uk, vk, net, true));
                    const Expected e = Reckon(K, p, t, times);
                    const int added = static_cast<int>(e.knots.size() - K.size());
                    int mult = -1;
                    ASSERT_EQ(gdx__InsertNurbSurfKnot(in_u ? GDX_INSERT_U_KNOT : 0, work.s, t, times, &mult), 0);
                    const std::string where = std::string(in_u ? "u" : "v") + " trial " + std::to_string(trial) +
                                              " t " + std::to_string(t) + " times " + std::to_string(times);
                    EXPECT_EQ(mult, e.multiplicity) << where;
                    const gdx_nurb_surf *s = work.s;
                    const std::vector<double> got_u(s->u_knots, s->u_knots + s->num_of_u_knots);
                    const std::vector<double> got_v(s->v_knots, s->v_knots + s->num_of_v_knots);
                    EXPECT_EQ(in_u ? got_u : got_v, e.knots) << where;
                    EXPECT_EQ(in_u ? got_v : got_u, in_u ? vk : uk) << where;
                    EXPECT_EQ(s->num_of_u_ctrl_pts, nu + 1 + (in_u ? added : 0)) << where;
                    EXPECT_EQ(s->num_of_v_ctrl_pts, nv + 1 + (in_u ? 0 : added)) << where;
                    EXPECT_EQ(s->u_coords, 4 * s->num_of_u_ctrl_pts) << where;
                    EXPECT_LT(SurfDeviation(work.s, ref.s, rng, 1000), 1e-12) << where;
                }
        }
    }
}

// ctrl_pts holds a pointer to each row, so the points are compared row by row over u_coords
// doubles. The counts come first because the later comparisons take their lengths from a and apply
// them to b.
bool SameSurfRecord(const gdx_nurb_surf *a, const gdx_nurb_surf *b)
{
    if (a->num_of_u_knots != b->num_of_u_knots || a->num_of_v_knots != b->num_of_v_knots ||
        a->num_of_u_ctrl_pts != b->num_of_u_ctrl_pts || a->num_of_v_ctrl_pts != b->num_of_v_ctrl_pts ||
        a->u_coords != b->u_coords)
        return false;
    if (!std::equal(a->u_knots, a->u_knots + a->num_of_u_knots, b->u_knots) ||
        !std::equal(a->v_knots, a->v_knots + a->num_of_v_knots, b->v_knots))
        return false;
    for (int j = 0; j < a->num_of_v_ctrl_pts; ++j)
        if (!std::equal(a->ctrl_pts[j], a->ctrl_pts[j] + a->u_coords, b->ctrl_pts[j]))
            return false;
    return true;
}

TEST_F(Insert, SurfaceFailuresKeepTheSurface)
{
    std::mt19937 rng(11);
    const std::vector<double> uk = {0, 0, 0, 0.5, 1, 1, 1};
    const std::vector<double> vk = {0, 0, 0.5, 1, 1};
    const auto net = RandomNet(rng, 4, 3);
    for (bool in_u : {true, false}) {
        for (int allowed : {0, 1}) {
            // The same work goes through both failures: the refused work array first, then the
            // refused block. The second stage thus starts from a record that the first has to have
            // left unchanged.
            Surf work(bsp_test::MakeSurf(2, 1, uk, vk, net, true));
            Surf ref(bsp_test::MakeSurf(2, 1, uk, vk, net, true));
            mpm_DiscardPending(0);
            g_allowed = allowed;
            gdx__HeapAlloc = FailingGdxAlloc;
            EXPECT_EQ(gdx__InsertNurbSurfKnot(in_u ? GDX_INSERT_U_KNOT : 0, work.s, 0.25, 1, nullptr), GDX_NOMEMORY);
            gdx__HeapAlloc = std::malloc;
            EXPECT_EQ(mpm_LastSeverity(), MPM_FATAL);
            EXPECT_TRUE(SameSurfRecord(work.s, ref.s));

            mpm_DiscardPending(0);
            g_blocks_allowed = allowed;
            mda__HeapAlloc = FailingBlockAlloc;
            const int rc = gdx__InsertNurbSurfKnot(in_u ? GDX_INSERT_U_KNOT : 0, work.s, 0.25, 1, nullptr);
            mda__HeapAlloc = g_block_heap;
            EXPECT_NE(rc, 0);
            EXPECT_TRUE(SameSurfRecord(work.s, ref.s)) << "u " << in_u << " allowed " << allowed;
        }
        Surf work(bsp_test::MakeSurf(2, 1, uk, vk, net, true));
        mpm_DiscardPending(0);
        EXPECT_EQ(gdx__InsertNurbSurfKnot(in_u ? GDX_INSERT_U_KNOT : 0, work.s, 2.0, 1, nullptr), GDX_BADDATA);
        // Four points in u need 16 doubles per row. The value 0.5 is in the domain, so the row
        // length is the one reason for the refusal.
        work.s->u_coords = 12;
        EXPECT_EQ(gdx__InsertNurbSurfKnot(in_u ? GDX_INSERT_U_KNOT : 0, work.s, 0.5, 1, nullptr), GDX_BADDATA);
    }
}

// ---- knot-removal error table ----

// Distinct interior values (index of their last occurrence, multiplicity) by a map.
std::map<double, std::pair<int, int>> InteriorRuns(const std::vector<double> &U, int p, int n)
{
    std::map<double, std::pair<int, int>> runs;
    // The index is overwritten at each copy, so a run ends with its last one: 0.4 at 5 and 6 gives
    // 6. The map sorts by value, which is the order the table is compared in.
    for (int i = p + 1; i <= n; ++i) {
        auto &run = runs[U[i]];
        run.first = i;
        run.second = static_cast<int>(std::count(U.begin(), U.end(), U[i]));
    }
    return runs;
}

// A knot inserted without changing the shape can be removed again without error; the
// knots of a random curve cannot.
TEST_F(Insert, RemovalErrorOfAnInsertedKnotIsZero)
{
    std::mt19937 rng(12);
    for (int p = 1; p <= 5; ++p)
        for (bool rational : {false, true}) {
            const int n = p + 4;
            std::vector<double> U;
            for (int k = 0; k <= p; ++k)
                U.push_back(0.0);
            for (int k = 1; k <= n - p; ++k)
                U.push_back(k / static_cast<double>(n - p + 1));
            for (int k = 0; k <= p; ++k)
                U.push_back(1.0);
            Curve c(MakeCurve(p, U, RandomPoints(rng, n + 1), rational ? RandomWeights(rng, n + 1) : std::vector<double>{},
                              rational));
            const double added = 0.4321;
            ASSERT_EQ(gdx__InsertNurbCurveKnot(0, c.c, added, 1, nullptr), 0);
            const std::vector<double> V = Knots(c.c);
            const int nn = c.c->num_of_ctrl_pts - 1;
            const auto runs = InteriorRuns(V, p, nn);
            std::vector<gdx_KnotRemovalError> table(runs.size());
            int count = -1;
            // The range is named by the last occurrence of a value at both ends. The interior
            // knots here are single, so it takes in the whole interior.
            ASSERT_EQ(gdx__KnotRemovalErrors(0, c.c, runs.begin()->second.first, runs.rbegin()->second.first,
                                             table.data(), &count),
                      0);
            ASSERT_EQ(count, static_cast<int>(runs.size()));
            int i = 0;
            for (const auto &[value, run] : runs) {
                const gdx_KnotRemovalError &e = table[i++];
                EXPECT_EQ(e.value, value);
                EXPECT_EQ(e.last_index, run.first);
                EXPECT_EQ(e.multiplicity, run.second);
                if (value == added)
                    EXPECT_LT(e.error, 1e-12) << "p " << p << " rational " << rational;
                else
                    EXPECT_GT(e.error, 1e-6) << "p " << p << " value " << value;
            }
        }
}

// Quadratic, knots (0, 0, 0, 0.5, 1, 1, 1): removing 0.5 leaves the two points
// 2 P1 - P0 and 2 P2 - P3, and the bound is their distance.
TEST_F(Insert, RemovalErrorOfAQuadraticInClosedForm)
{
    const std::vector<double> U = {0, 0, 0, 0.5, 1, 1, 1};
    const std::vector<std::array<double, 3>> P = {{0, 0, 0}, {1, 2, 0}, {2, 1, 1}, {3, 0, 0}};
    Curve c(MakeCurve(2, U, P, {}, false));
    gdx_KnotRemovalError e[1];
    int count = 0;
    ASSERT_EQ(gdx__KnotRemovalErrors(0, c.c, 3, 3, e, &count), 0);
    ASSERT_EQ(count, 1);
    // The two points are (2, 4, 0) and (1, 2, 2); the differences 1, 2 and -2 give the squares 1 +
    // 4 + 4 = 9 and an error of 3.
    double sq = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double d = (2 * P[1][k] - P[0][k]) - (2 * P[2][k] - P[3][k]);
        sq += d * d;
    }
    EXPECT_NEAR(e[0].error, std::sqrt(sq), 1e-14);
    EXPECT_EQ(e[0].multiplicity, 1);
    EXPECT_EQ(e[0].last_index, 3);

    // Rational, weight 1/2 at P1: the removal needs the weight 2 (1/2) - 1 = 0.
    Curve r(MakeCurve(2, U, P, {1.0, 0.5, 1.0, 1.0}, true));
    ASSERT_EQ(gdx__KnotRemovalErrors(0, r.c, 3, 3, e, &count), 0);
    ASSERT_EQ(count, 1);
    // DBL_MAX marks a knot that cannot be removed, so it is compared exactly and not as a computed
    // bound.
    EXPECT_EQ(e[0].error, DBL_MAX);
}

// A value with more than p + 1 occurrences gives DBL_MAX and no read outside the arrays.
TEST_F(Insert, RemovalErrorOfAnOverfullKnot)
{
    std::mt19937 rng(13);
    const std::vector<double> U = {0, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 1};
    Curve c(MakeCurve(2, U, RandomPoints(rng, 7), {}, false));
    gdx_KnotRemovalError e[1];
    int count = 0;
    // The value 0.5 sits at indices 3 to 6. Index 6 names the run by its last copy, and the
    // multiplicity still counts the three before it.
    ASSERT_EQ(gdx__KnotRemovalErrors(0, c.c, 6, 6, e, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(e[0].multiplicity, 4);
    EXPECT_EQ(e[0].error, DBL_MAX);
}

// Index ranges that are not runs of interior knots: BADDATA returned, nothing issued.
TEST_F(Insert, RemovalErrorRangesRefusedWithoutAMessage)
{
    std::mt19937 rng(14);
    const std::vector<double> U = {0, 0, 0, 0, 0.2, 0.4, 0.4, 0.7, 1, 1, 1, 1};
    Curve c(MakeCurve(3, U, RandomPoints(rng, 8), {}, false));
    // Interior indices are 4 to 7. Indices 3 and -2 lie before them and 8 after; (4, 3) is empty.
    // Index 5 is the first copy of 0.4, whose last is 6, so a range that starts or ends there is
    // refused although it is interior.
    struct {
        int first, last;
    } cases[] = {{3, 6}, {4, 3}, {4, 8}, {5, 6}, {4, 5}, {-2, 6}};
    for (const auto &k : cases) {
        mpm_DiscardPending(0);
        gdx_KnotRemovalError e[8];
        // A stale value, to show that a refusal sets the count to 0.
        int count = 77;
        EXPECT_EQ(gdx__KnotRemovalErrors(0, c.c, k.first, k.last, e, &count), GDX_BADDATA)
            << k.first << " " << k.last;
        EXPECT_EQ(count, 0);
        EXPECT_EQ(mpm_LastCode(), 0);
        EXPECT_EQ(mpm_PendingCount(), 0);
    }
    // The whole interior: 0.2, 0.4 (twice), 0.7.
    gdx_KnotRemovalError e[3];
    int count = 0;
    ASSERT_EQ(gdx__KnotRemovalErrors(0, c.c, 4, 7, e, &count), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(e[1].value, 0.4);
    EXPECT_EQ(e[1].last_index, 6);
    EXPECT_EQ(e[1].multiplicity, 2);
    EXPECT_EQ(e[2].last_index, 7);
}

} // namespace
