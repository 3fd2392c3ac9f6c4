// Tests of degree elevation of curves and surfaces and of knot refinement: the shape is
// unchanged (dense sampling against the original), the exact knot vectors and counts,
// unclamped input, the degree limit, and failures that leave the record as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "bsp.h"
#include "bsp_test_support.h"
#include "mpm.h"

namespace {

using bsp_test::CurveGap;
using bsp_test::FailingHeap;
using bsp_test::Knots;
using bsp_test::MakeCurve;
using bsp_test::RandomKnots;
using bsp_test::RandomPoints;
using bsp_test::RandomWeights;
using bsp_test::SameCurveRecord;

// Checks that raising the degree of curves and surfaces, and inserting knots into curves, change
// the representation but not the shape. Each test builds identical records from the same data,
// runs the operation on one and keeps another as reference, then compares sampled points, knot
// vectors and counts. Expected knot vectors are worked out here by counting or merging, apart from
// the code under test. Failure tests limit the heap within a scope, or pass bad data, and then
// compare the record with its untouched twin.
class Elevate : public bsp_test::Started {};

struct Curve {
    gdx_nurb_curve *c;
    explicit Curve(gdx_nurb_curve *rec) : c(rec) {}
    // The struct owns the record, and a copy would free it a second time.
    Curve(const Curve &) = delete;
    // Frees the record also when an ASSERT leaves the test early.
    ~Curve() { mda_FreeMem(0, c); }
};

// A curve kept as plain data, so that Make can build any number of equal and independent records
// from it: one to change and one to compare with.
struct Fixture {
    int p;
    bool clamped, rational;
    std::vector<double> U;
    std::vector<std::array<double, 3>> pts;
    // Stays empty for a polynomial curve.
    std::vector<double> ws;
    gdx_nurb_curve *Make() const
    {
        gdx_nurb_curve *c = MakeCurve(p, U, pts, ws, rational);
        // Unclamped curves are marked periodic, so the elevation test can see the flag being
        // cleared.
        c->periodic = clamped ? 0 : 1;
        return c;
    }
    double lo() const { return U[p]; }
    // With n + 1 points this is U[n + 1], the end of the domain.
    double hi() const { return U[pts.size()]; }
    std::string Name() const
    {
        return "p " + std::to_string(p) + (clamped ? " clamped" : " unclamped") + (rational ? " rational" : "");
    }
};

// Degrees 1 to 5, clamped or not, rational or not, interior knots of every multiplicity
// up to p.
std::vector<Fixture> Fixtures(std::mt19937 &rng)
{
    std::vector<Fixture> out;
    for (int p = 1; p <= 5; ++p)
        for (int variant = 0; variant < 4; ++variant) {
            // The variants 0 ... 3 are clamped polynomial, unclamped polynomial, clamped rational
            // and unclamped rational, which makes 20 curves over the five degrees.
            Fixture f;
            f.p = p;
            f.clamped = variant % 2 == 0;
            f.rational = variant >= 2;
            // This gives p + 8 control points and 2p + 9 knots, for example 9 points and 11 knots
            // for degree 1.
            const int n = p + 7;
            f.U = RandomKnots(rng, p, n, f.clamped);
            f.pts = RandomPoints(rng, n + 1);
            if (f.rational)
                f.ws = RandomWeights(rng, n + 1);
            out.push_back(f);
        }
    return out;
}

// The knots of the raised curve by counting: every distinct value of the domain with one
// more occurrence, and the ends clamped with p + 2 copies.
std::vector<double> RaisedKnots(const std::vector<double> &U, int p, int n)
{
    // The map keeps its keys sorted, so the interior knots come out in increasing order.
    std::map<double, int> mult;
    // The strict comparisons leave out copies of the domain ends, which are added separately with
    // their full multiplicity.
    for (int j = p + 1; j <= n; ++j)
        if (U[j] > U[p] && U[j] < U[n + 1])
            ++mult[U[j]];
    std::vector<double> V(static_cast<std::size_t>(p + 2), U[p]);
    // For degree 2 and knots (0, 0, 0, 0.3, 0.3, 0.7, 1, 1, 1), 0.3 comes three times and 0.7
    // twice. With four copies of each end that makes 13 knots.
    for (const auto &[value, m] : mult)
        V.insert(V.end(), static_cast<std::size_t>(m + 1), value);
    V.insert(V.end(), static_cast<std::size_t>(p + 2), U[n + 1]);
    return V;
}

TEST_F(Elevate, CurveKeepsItsShapeAndGainsOneOccurrencePerKnot)
{
    std::mt19937 rng(21);
    for (const Fixture &f : Fixtures(rng)) {
        Curve work(f.Make()), ref(f.Make());
        // The lower bound is moved off the domain start, so a routine that reset the bounds to the
        // domain would be noticed.
        work.c->bounds[0] = f.lo() + 0.01;
        const int n = static_cast<int>(f.pts.size()) - 1;
        ASSERT_EQ(gdx_ElevateNurbCurveDegree(0, work.c), 0) << f.Name();
        const gdx_nurb_curve *c = work.c;
        EXPECT_EQ(c->degree, f.p + 1) << f.Name();
        EXPECT_EQ(c->order, f.p + 2) << f.Name();
        EXPECT_EQ(Knots(c), RaisedKnots(f.U, f.p, n)) << f.Name();
        // Points are knots less the new order p + 2: the 13 knots of a raised degree 2 curve go
        // with 9 points.
        EXPECT_EQ(c->num_of_ctrl_pts, c->num_of_knots - f.p - 2) << f.Name();
        EXPECT_LT(CurveGap(c, ref.c, f.lo(), f.hi(), 1000), 1e-12) << f.Name();
        // Holds for the unclamped curves too, since the raised curve always gets clamped ends.
        EXPECT_EQ(c->periodic, 0) << f.Name();
        EXPECT_EQ(c->bounds[0], f.lo() + 0.01) << f.Name();
        EXPECT_EQ(c->bounds[1], f.hi()) << f.Name();
        if (f.clamped) {
            // A clamped end keeps its end point exactly.
            EXPECT_TRUE(std::equal(c->ctrl_pts, c->ctrl_pts + 4, ref.c->ctrl_pts)) << f.Name();
            EXPECT_TRUE(std::equal(c->ctrl_pts + 4 * (c->num_of_ctrl_pts - 1), c->ctrl_pts + 4 * c->num_of_ctrl_pts,
                                   ref.c->ctrl_pts + 4 * n))
                << f.Name();
        }
        // Without weights the fourth coordinate must stay exactly 1.0; rounding left over from the
        // computation is not accepted.
        if (!f.rational) {
            for (int i = 0; i < c->num_of_ctrl_pts; ++i)
                ASSERT_EQ(c->ctrl_pts[4 * i + 3], 1.0) << f.Name();
        }
    }
}

TEST_F(Elevate, CubicBezierBecomesAQuarticBezier)
{
    std::mt19937 rng(22);
    const std::vector<double> U = {0, 0, 0, 0, 1, 1, 1, 1};
    const auto pts = RandomPoints(rng, 4);
    Curve work(MakeCurve(3, U, pts, {}, false)), ref(MakeCurve(3, U, pts, {}, false));
    ASSERT_EQ(gdx_ElevateNurbCurveDegree(0, work.c), 0);
    EXPECT_EQ(Knots(work.c), (std::vector<double>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(work.c->num_of_ctrl_pts, 5);
    // Bezier elevation in closed form: Q_i = i/4 P_{i-1} + (1 - i/4) P_i.
    for (int i = 1; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(work.c->ctrl_pts[4 * i + k], i / 4.0 * pts[i - 1][k] + (1 - i / 4.0) * pts[i][k], 1e-15);
    // The closed form covers the inner points; sampling the curve covers the end points as well.
    EXPECT_LT(CurveGap(work.c, ref.c, 0, 1), 1e-13);
}

// Raising a curve step by step from degree 1 to 6 keeps the original.
TEST_F(Elevate, RepeatedElevationKeepsTheOriginal)
{
    std::mt19937 rng(23);
    for (bool rational : {false, true})
        for (bool clamped : {true, false}) {
            const std::vector<double> U = RandomKnots(rng, 1, 8, clamped);
            const auto pts = RandomPoints(rng, 9);
            const auto ws = rational ? RandomWeights(rng, 9) : std::vector<double>{};
            // The reference stays at degree 1, so each step is measured against the original and
            // errors cannot hide by building up slowly.
            Curve work(MakeCurve(1, U, pts, ws, rational)), ref(MakeCurve(1, U, pts, ws, rational));
            for (int d = 2; d <= 6; ++d) {
                ASSERT_EQ(gdx_ElevateNurbCurveDegree(0, work.c), 0);
                EXPECT_LT(CurveGap(work.c, ref.c, U[1], U[8], 500), 1e-12) << "degree " << d;
            }
        }
}

TEST_F(Elevate, DegreeLimitIsThirty)
{
    // Thirty zeros and thirty ones make a single Bezier piece of degree 29 with 30 points, one
    // step below the limit.
    std::vector<double> U(30, 0.0);
    U.resize(60, 1.0);
    std::mt19937 rng(24);
    const auto pts = RandomPoints(rng, 30);
    Curve work(MakeCurve(29, U, pts, {}, false)), ref(MakeCurve(29, U, pts, {}, false));
    ASSERT_EQ(gdx_ElevateNurbCurveDegree(0, work.c), 0);
    EXPECT_EQ(work.c->degree, 30);
    EXPECT_LT(CurveGap(work.c, ref.c, 0, 1, 200), 1e-12);

    Curve top(MakeCurve(29, U, pts, {}, false));
    ASSERT_EQ(gdx_ElevateNurbCurveDegree(0, top.c), 0);
    // A second curve raised in the same way gives the expected content of the degree 30 record,
    // with which the refused one is compared.
    Curve copy(MakeCurve(29, U, pts, {}, false));
    ASSERT_EQ(gdx_ElevateNurbCurveDegree(0, copy.c), 0);
    mpm_DiscardPending(0);
    EXPECT_EQ(gdx_ElevateNurbCurveDegree(0, top.c), GDX_MAXDEGEXCEEDED);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
    EXPECT_TRUE(SameCurveRecord(top.c, copy.c));
}

TEST_F(Elevate, CurveFailuresLeaveTheRecordAsItWas)
{
    std::mt19937 rng(25);
    const std::vector<double> U = {0, 0, 0, 0.3, 0.3, 0.7, 1, 1, 1};
    const auto pts = RandomPoints(rng, 6);
    for (int allowed : {0, 1, 2}) {
        Curve work(MakeCurve(2, U, pts, {}, false)), ref(MakeCurve(2, U, pts, {}, false));
        mpm_DiscardPending(0);
        {
            // The inner scope ends the heap failure before the records are compared and freed.
            FailingHeap heap(FailingHeap::WORK, allowed);
            EXPECT_EQ(gdx_ElevateNurbCurveDegree(0, work.c), GDX_NOMEMORY);
        }
        EXPECT_EQ(mpm_LastSeverity(), MPM_FATAL);
        EXPECT_TRUE(SameCurveRecord(work.c, ref.c)) << allowed;
    }
    for (int allowed : {0, 1}) {
        Curve work(MakeCurve(2, U, pts, {}, false)), ref(MakeCurve(2, U, pts, {}, false));
        // Declared outside the scope so that the code can be checked after the heap works again.
        int rc;
        {
            FailingHeap heap(FailingHeap::BLOCKS, allowed);
            rc = gdx_ElevateNurbCurveDegree(0, work.c);
        }
        // Only failure is asked for here, not a particular code.
        EXPECT_NE(rc, 0);
        EXPECT_TRUE(SameCurveRecord(work.c, ref.c)) << allowed;
        // The same record is raised once the heap works again, which shows that the failed attempt
        // left it usable and not just equal in its fields.
        ASSERT_EQ(gdx_ElevateNurbCurveDegree(0, work.c), 0);
        EXPECT_LT(CurveGap(work.c, ref.c, 0, 1), 1e-12);
    }
    // Inconsistent records are refused before anything is read past them.
    struct Case {
        const char *name;
        // Lambdas without captures convert to this pointer. Each one spoils a single property of a
        // fresh record that is otherwise valid, with 9 knots, order 3 and 6 points, so the refusal
        // can be traced to that property.
        void (*spoil)(gdx_nurb_curve *);
    } cases[] = {
        {"knot count", [](gdx_nurb_curve *c) { c->num_of_knots = 12; }},
        {"order", [](gdx_nurb_curve *c) { c->order = 4; }},
        {"points", [](gdx_nurb_curve *c) { c->num_of_ctrl_pts = 2; }},
        {"empty domain", [](gdx_nurb_curve *c) { std::fill(c->knots, c->knots + 9, 0.0); }},
    };
    for (const Case &k : cases) {
        Curve work(MakeCurve(2, U, pts, {}, false));
        k.spoil(work.c);
        EXPECT_EQ(gdx_ElevateNurbCurveDegree(0, work.c), GDX_BADDATA) << k.name;
    }
    EXPECT_EQ(gdx_ElevateNurbCurveDegree(0, nullptr), GDX_BADDATA);
}

// ---- surfaces ----

struct Surf {
    gdx_nurb_surf *s;
    explicit Surf(gdx_nurb_surf *rec) : s(rec) {}
    // As with Curve, the record has one owner and is freed once.
    Surf(const Surf &) = delete;
    ~Surf() { mda_FreeMem(0, s); }
};

std::vector<std::vector<bsp_test::Point4>> RandomNet(std::mt19937 &rng, int nu, int nv, bool rational)
{
    std::uniform_real_distribution<double> c(-1, 1), w(0.5, 2);
    // The outer index is v and the inner one u, so net[j][i] is point i of row j.
    std::vector<std::vector<bsp_test::Point4>> net(nv, std::vector<bsp_test::Point4>(nu));
    for (auto &row : net)
        for (auto &q : row) {
            const double wt = rational ? w(rng) : 1.0;
            // Points are stored in homogeneous form, already multiplied by their weight: the
            // coordinate 0.5 with weight 2 is kept as 1.0.
            q = {{wt * c(rng), wt * c(rng), wt * c(rng), wt}};
        }
    return net;
}

// Largest distance between two surfaces at equal parameters, over a grid of 25 x 25 values that
// includes the borders of the given ranges.
double SurfGap(const gdx_nurb_surf *a, const gdx_nurb_surf *b, const double u[2], const double v[2])
{
    double worst = 0.0;
    for (int i = 0; i <= 24; ++i)
        for (int j = 0; j <= 24; ++j) {
            const double uu = u[0] + (u[1] - u[0]) * i / 24, vv = v[0] + (v[1] - v[0]) * j / 24;
            worst = std::max(worst, bsp_test::Distance(bsp_test::SurfPoint(a, uu, vv), bsp_test::SurfPoint(b, uu, vv)));
        }
    return worst;
}

TEST_F(Elevate, SurfaceInEitherDirection)
{
    std::mt19937 rng(26);
    for (int trial = 0; trial < 8; ++trial) {
        // The degrees run against each other, (1, 4), (2, 3), (3, 2), (4, 1), so a routine that
        // mixes up the two directions meets unequal sizes.
        const int pu = 1 + trial % 4, pv = 4 - trial % 4;
        const int nu = pu + 4, nv = pv + 3;
        const bool rational = trial % 3 != 0;
        const std::vector<double> uk = RandomKnots(rng, pu, nu, trial % 2 == 0);
        // Together with the u direction, four trials in a row cover all combinations: both
        // clamped, only v, only u, neither.
        const std::vector<double> vk = RandomKnots(rng, pv, nv, trial % 4 < 2);
        const auto net = RandomNet(rng, nu + 1, nv + 1, rational);
        const double ur[2] = {uk[pu], uk[nu + 1]}, vr[2] = {vk[pv], vk[nv + 1]};
        for (bool in_u : {true, false}) {
            Surf work(bsp_test::MakeSurf(pu, pv, uk, vk, net, rational));
            Surf ref(bsp_test::MakeSurf(pu, pv, uk, vk, net, rational));
            // Both flags are set, clamped or not, so that the checks below can tell which one the
            // call cleared.
            work.s->u_periodic = work.s->v_periodic = 1;
            const std::string where = std::string(in_u ? "u" : "v") + " trial " + std::to_string(trial);
            // GDX_ELEVATE_U selects the u direction and a flag of 0 selects v.
            ASSERT_EQ(gdx__ElevateNurbSurfDegree(in_u ? GDX_ELEVATE_U : 0, work.s), 0) << where;
            const gdx_nurb_surf *s = work.s;
            const std::vector<double> got_u(s->u_knots, s->u_knots + s->num_of_u_knots);
            const std::vector<double> got_v(s->v_knots, s->v_knots + s->num_of_v_knots);
            // The raised direction must match the counted knots exactly, and the other one must
            // keep its knots unchanged.
            EXPECT_EQ(in_u ? got_u : got_v, in_u ? RaisedKnots(uk, pu, nu) : RaisedKnots(vk, pv, nv)) << where;
            EXPECT_EQ(in_u ? got_v : got_u, in_u ? vk : uk) << where;
            EXPECT_EQ(s->u_degree, pu + (in_u ? 1 : 0)) << where;
            EXPECT_EQ(s->v_degree, pv + (in_u ? 0 : 1)) << where;
            EXPECT_EQ(s->u_order, s->u_degree + 1);
            EXPECT_EQ(s->v_order, s->v_degree + 1);
            EXPECT_EQ(s->num_of_u_ctrl_pts, s->num_of_u_knots - s->u_order) << where;
            EXPECT_EQ(s->num_of_v_ctrl_pts, s->num_of_v_knots - s->v_order) << where;
            // The length of one row of control points in doubles, four per point. It has to follow
            // the new u count and stay the same when v is raised.
            EXPECT_EQ(s->u_coords, 4 * s->num_of_u_ctrl_pts) << where;
            // Only an unclamped direction is clamped, and so loses its periodic flag.
            const bool was_clamped = in_u ? trial % 2 == 0 : trial % 4 < 2;
            EXPECT_EQ(in_u ? s->u_periodic : s->v_periodic, was_clamped ? 1 : 0) << where;
            EXPECT_EQ(in_u ? s->v_periodic : s->u_periodic, 1) << where;
            EXPECT_LT(SurfGap(work.s, ref.s, ur, vr), 1e-12) << where;
            // Unlike for curves, the weights of a polynomial surface may be off by rounding here.
            if (!rational) {
                for (int j = 0; j < s->num_of_v_ctrl_pts; ++j)
                    for (int i = 0; i < s->num_of_u_ctrl_pts; ++i)
                        ASSERT_NEAR(s->ctrl_pts[j][4 * i + 3], 1.0, 1e-15) << where;
            }
        }
    }
}

// Compares degrees, counts, knots and control points. Orders, bounds and periodic flags are not
// looked at, so a change in those would go unnoticed.
bool SameSurfRecord(const gdx_nurb_surf *a, const gdx_nurb_surf *b)
{
    if (a->u_degree != b->u_degree || a->v_degree != b->v_degree || a->num_of_u_knots != b->num_of_u_knots ||
        a->num_of_v_knots != b->num_of_v_knots || a->num_of_u_ctrl_pts != b->num_of_u_ctrl_pts ||
        a->num_of_v_ctrl_pts != b->num_of_v_ctrl_pts || a->u_coords != b->u_coords)
        return false;
    // The counts are known to be equal by now, so reading both arrays to the length given by a
    // stays within b.
    if (!std::equal(a->u_knots, a->u_knots + a->num_of_u_knots, b->u_knots) ||
        !std::equal(a->v_knots, a->v_knots + a->num_of_v_knots, b->v_knots))
        return false;
    for (int j = 0; j < a->num_of_v_ctrl_pts; ++j)
        if (!std::equal(a->ctrl_pts[j], a->ctrl_pts[j] + a->u_coords, b->ctrl_pts[j]))
            return false;
    return true;
}

TEST_F(Elevate, SurfaceLimitAndFailuresLeaveTheRecordAsItWas)
{
    std::mt19937 rng(27);
    // Degree 2 in u with 7 knots and degree 1 in v with 5 knots go with the net of 4 x 3 points.
    const std::vector<double> uk = {0, 0, 0, 0.5, 1, 1, 1};
    const std::vector<double> vk = {0, 0, 0.5, 1, 1};
    const auto net = RandomNet(rng, 4, 3, true);
    for (bool in_u : {true, false}) {
        const int flag = in_u ? GDX_ELEVATE_U : 0;
        for (int allowed : {0, 1, 2, 3}) {
            Surf work(bsp_test::MakeSurf(2, 1, uk, vk, net, true)), ref(bsp_test::MakeSurf(2, 1, uk, vk, net, true));
            mpm_DiscardPending(0);
            {
                FailingHeap heap(FailingHeap::WORK, allowed);
                EXPECT_EQ(gdx__ElevateNurbSurfDegree(flag, work.s), GDX_NOMEMORY);
            }
            EXPECT_EQ(mpm_LastSeverity(), MPM_FATAL);
            EXPECT_TRUE(SameSurfRecord(work.s, ref.s));
        }
        for (int allowed : {0, 1}) {
            Surf work(bsp_test::MakeSurf(2, 1, uk, vk, net, true)), ref(bsp_test::MakeSurf(2, 1, uk, vk, net, true));
            int rc;
            {
                FailingHeap heap(FailingHeap::BLOCKS, allowed);
                rc = gdx__ElevateNurbSurfDegree(flag, work.s);
            }
            EXPECT_NE(rc, 0);
            EXPECT_TRUE(SameSurfRecord(work.s, ref.s)) << "u " << in_u << " allowed " << allowed;
        }
        // The direction's degree may reach 30 and no further.
        Surf work(bsp_test::MakeSurf(2, 1, uk, vk, net, true)), ref(bsp_test::MakeSurf(2, 1, uk, vk, net, true));
        // This takes 28 steps in u, from degree 2, or 29 in v, from degree 1.
        for (int d = (in_u ? 2 : 1); d < 30; ++d)
            ASSERT_EQ(gdx__ElevateNurbSurfDegree(flag, work.s), 0) << d;
        const double ur[2] = {0, 1};
        // Rounding adds up over the many elevations, hence a looser bound than for a single one.
        // Both domains are [0, 1], so one range serves both directions.
        EXPECT_LT(SurfGap(work.s, ref.s, ur, ur), 1e-10);
        Surf copy(bsp_test::MakeSurf(2, 1, uk, vk, net, true));
        for (int d = (in_u ? 2 : 1); d < 30; ++d)
            ASSERT_EQ(gdx__ElevateNurbSurfDegree(flag, copy.s), 0);
        mpm_DiscardPending(0);
        EXPECT_EQ(gdx__ElevateNurbSurfDegree(flag, work.s), GDX_MAXDEGEXCEEDED);
        EXPECT_TRUE(SameSurfRecord(work.s, copy.s));
        // The row length 8 no longer fits the number of u points, which is at least 4 and needs
        // 16. The call uses the other direction, still far from the degree limit, so the refusal
        // must come from the bad length.
        work.s->u_coords = 8;
        EXPECT_EQ(gdx__ElevateNurbSurfDegree(in_u ? 0 : GDX_ELEVATE_U, work.s), GDX_BADDATA);
    }
}

// ---- knot refinement ----

class Refine : public bsp_test::Started {};

// Sorted values to insert: new values, existing knots (up to p + 1 occurrences in all),
// repeats, and for an unclamped curve the domain ends.
std::vector<double> RefinementValues(std::mt19937 &rng, const Fixture &f)
{
    std::uniform_real_distribution<double> in(f.lo(), f.hi());
    // Occurrences are counted so that no inserted value ends up above p + 1 copies, which the
    // refinement refuses.
    std::map<double, int> have;
    for (double u : f.U)
        ++have[u];
    std::vector<double> X;
    for (int k = 0; k < 4; ++k) {
        const double v = in(rng);
        X.push_back(v);
        // The first and third random values go in twice, so four draws give six values.
        if (k % 2 == 0)
            X.push_back(v);
    }
    // The loop covers interior knots only. For p = 2 a double knot may gain one copy; the count
    // then reaches 3 and blocks any further one.
    for (int j = f.p + 1; j < static_cast<int>(f.pts.size()); ++j)
        if (have[f.U[j]] < f.p + 1 && (j % 2 == 0)) {
            X.push_back(f.U[j]);
            ++have[f.U[j]];
        }
    // Only an unclamped curve accepts its domain ends, because a clamped end already has its p + 1
    // copies.
    if (!f.clamped) {
        X.push_back(f.lo());
        X.push_back(f.hi());
    }
    // The refinement refuses a decreasing list.
    std::sort(X.begin(), X.end());
    return X;
}

TEST_F(Refine, ShapeAndKnotVectorTable)
{
    std::mt19937 rng(31);
    for (const Fixture &f : Fixtures(rng)) {
        const std::vector<double> X = RefinementValues(rng, f);
        Curve work(f.Make()), ref(f.Make());
        // The last argument is the index of the last value, not the number of values.
        ASSERT_EQ(gdx__NurbCurveRefineKnots(0, work.c, X.data(), 1e-10, static_cast<int>(X.size()) - 1), 0)
            << f.Name();
        // The expected vector is the old knots and the new values merged, duplicates kept.
        std::vector<double> expect = f.U;
        expect.insert(expect.end(), X.begin(), X.end());
        std::sort(expect.begin(), expect.end());
        EXPECT_EQ(Knots(work.c), expect) << f.Name();
        // Each inserted value adds exactly one control point.
        EXPECT_EQ(work.c->num_of_ctrl_pts, static_cast<int>(f.pts.size() + X.size())) << f.Name();
        EXPECT_LT(CurveGap(work.c, ref.c, f.lo(), f.hi(), 1000), 1e-12) << f.Name();
    }
}

// One value at a time agrees with the landed single-knot insertion.
TEST_F(Refine, AgreesWithSingleInsertion)
{
    std::mt19937 rng(32);
    for (const Fixture &f : Fixtures(rng)) {
        const double t = 0.5 * (f.lo() + f.hi()) + 0.0123;
        Curve a(f.Make()), b(f.Make());
        ASSERT_EQ(gdx__NurbCurveRefineKnots(0, a.c, &t, 1e-10, 0), 0);
        // One value is given as last index 0 to the refinement but as count 1 to the insertion.
        ASSERT_EQ(gdx__InsertNurbCurveKnot(0, b.c, t, 1, nullptr), 0);
        ASSERT_EQ(a.c->num_of_ctrl_pts, b.c->num_of_ctrl_pts);
        EXPECT_EQ(Knots(a.c), Knots(b.c));
        for (int i = 0; i < 4 * a.c->num_of_ctrl_pts; ++i)
            EXPECT_NEAR(a.c->ctrl_pts[i], b.c->ctrl_pts[i], 1e-13) << f.Name() << " " << i;
    }
}

TEST_F(Refine, RefusedListsAndFailuresLeaveTheCurve)
{
    std::mt19937 rng(33);
    // Degree 2 with a double knot at 0.5. Two more copies would make four, above the p + 1 = 3
    // allowed.
    const std::vector<double> U = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
    const auto pts = RandomPoints(rng, 5);
    struct Case {
        const char *name;
        std::vector<double> X;
    } cases[] = {
        {"decreasing", {0.6, 0.4}},
        {"before the domain", {-0.1, 0.4}},
        {"after the domain", {0.4, 1.1}},
        {"not finite", {0.4, NAN}},
        {"clamped end", {1.0}},
        {"above p + 1 occurrences", {0.5, 0.5}},
    };
    for (const Case &k : cases) {
        Curve work(MakeCurve(2, U, pts, {}, false)), ref(MakeCurve(2, U, pts, {}, false));
        mpm_DiscardPending(0);
        EXPECT_EQ(gdx__NurbCurveRefineKnots(0, work.c, k.X.data(), 1e-10, static_cast<int>(k.X.size()) - 1),
                  GDX_BADDATA)
            << k.name;
        EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
        EXPECT_TRUE(SameCurveRecord(work.c, ref.c)) << k.name;
    }
    // An interior value may reach p + 1 occurrences.
    {
        Curve work(MakeCurve(2, U, pts, {}, false)), ref(MakeCurve(2, U, pts, {}, false));
        // This is the third copy of 0.5, where a degree 2 curve may break apart; the shape must
        // still be the same.
        const double x = 0.5;
        ASSERT_EQ(gdx__NurbCurveRefineKnots(0, work.c, &x, 1e-10, 0), 0);
        EXPECT_LT(CurveGap(work.c, ref.c, 0, 1), 1e-12);
    }
    Curve work(MakeCurve(2, U, pts, {}, false)), ref(MakeCurve(2, U, pts, {}, false));
    const double X[2] = {0.25, 0.75};
    // A last index of -1 means an empty list, which succeeds and changes nothing; anything lower
    // is refused. The comparison after it covers both calls.
    EXPECT_EQ(gdx__NurbCurveRefineKnots(0, work.c, X, 1e-10, -1), 0);
    EXPECT_EQ(gdx__NurbCurveRefineKnots(0, work.c, X, 1e-10, -2), GDX_BADDATA);
    EXPECT_TRUE(SameCurveRecord(work.c, ref.c));
    // The same record goes through all the failing calls, so damage done by any of them would show
    // in the comparisons or in the successful refinement at the end.
    for (int allowed : {0, 1}) {
        {
            FailingHeap heap(FailingHeap::WORK, allowed);
            EXPECT_EQ(gdx__NurbCurveRefineKnots(0, work.c, X, 1e-10, 1), GDX_NOMEMORY);
        }
        EXPECT_TRUE(SameCurveRecord(work.c, ref.c));
        int rc;
        {
            FailingHeap heap(FailingHeap::BLOCKS, allowed);
            rc = gdx__NurbCurveRefineKnots(0, work.c, X, 1e-10, 1);
        }
        EXPECT_NE(rc, 0);
        EXPECT_TRUE(SameCurveRecord(work.c, ref.c)) << allowed;
    }
    // With the heap working again the list that failed before is inserted, which shows that the
    // record is still fit for use.
    ASSERT_EQ(gdx__NurbCurveRefineKnots(0, work.c, X, 1e-10, 1), 0);
    EXPECT_LT(CurveGap(work.c, ref.c, 0, 1), 1e-12);
}

} // namespace
