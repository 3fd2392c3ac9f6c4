// Tests of knot removal: an inserted knot comes back out and restores the curve, values
// that are not interior knots remove nothing, an accepted removal keeps the curve within
// its tolerance, and the data reduction keeps every data point within its bound and
// makes the choices of a brute-force greedy reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "bsp.h"
#include "bsp_model_support.h"
#include "mda.h"

namespace {

using bsp_test::CurveGap;
using bsp_test::CurvePoint;
using bsp_test::Distance;
using bsp_test::Knots;

class RemoveTest : public bsp_test::ModelTest {
protected:
    gdx_nurb_curve *Keep(gdx_nurb_curve *c)
    {
        kept_.push_back(c);
        return c;
    }
    gdx_nurb_curve *Copy(const gdx_nurb_curve *c)
    {
        gdx_nurb_curve *out = nullptr;
        EXPECT_EQ(bsp__ScratchCurveForTest(c, &out), 0);
        return Keep(out);
    }
    static int bsp__ScratchCurveForTest(const gdx_nurb_curve *c, gdx_nurb_curve **out)
    {
        std::vector<std::array<double, 3>> pts;
        std::vector<double> w;
        for (int i = 0; i < c->num_of_ctrl_pts; ++i) {
            const double *P = c->ctrl_pts + 4 * i;
            pts.push_back({P[0] / P[3], P[1] / P[3], P[2] / P[3]});
            w.push_back(P[3]);
        }
        *out = bsp_test::MakeCurve(c->degree, Knots(c), pts, w, c->rational != 0);
        return 0;
    }
    void TearDown() override
    {
        for (auto *c : kept_)
            mda_FreeMem(0, c);
        bsp_test::ModelTest::TearDown();
    }
    std::vector<gdx_nurb_curve *> kept_;
};

// Insert a value r times, then remove it r times: the knots and points come back.
TEST_F(RemoveTest, InsertedKnotComesBackOut)
{
    std::mt19937 rng(21);
    for (const auto &kind : bsp_test::AllKinds()) {
        if (!kind.clamped)
            continue;
        for (int times = 1; times <= kind.degree; ++times) {
            SCOPED_TRACE(::testing::Message() << "degree " << kind.degree << " rational " << kind.rational
                                              << " times " << times);
            gdx_nurb_curve *orig = Keep(bsp_test::RandomCurve(rng, kind, model_));
            // A value away from the curve's own knots.
            double u = 0.013;
            const auto U0 = Knots(orig);
            while (std::any_of(U0.begin(), U0.end(), [&](double x) { return std::fabs(x - u) < 1e-3; }))
                u += 0.0371;
            gdx_nurb_curve *c = Copy(orig);
            int mult = 0;
            ASSERT_EQ(gdx__InsertNurbCurveKnot(0, c, u, times, &mult), 0);
            ASSERT_EQ(mult, times);
            int removed = -1;
            ASSERT_EQ(gdx__RemoveNurbCurveKnot(0, c, u, times + 2, 1e-9, &removed), 0);
            EXPECT_EQ(removed, times);
            ASSERT_EQ(c->num_of_ctrl_pts, orig->num_of_ctrl_pts);
            EXPECT_EQ(Knots(c), U0);
            for (int i = 0; i < 4 * c->num_of_ctrl_pts; ++i)
                EXPECT_NEAR(c->ctrl_pts[i], orig->ctrl_pts[i], 1e-11);
            // The same through the all-knots routine.
            gdx_nurb_curve *d = Copy(orig);
            ASSERT_EQ(gdx__InsertNurbCurveKnot(0, d, u, times, &mult), 0);
            ASSERT_EQ(gdx__RemoveNurbCurveKnots(0, d, 1e-9, &removed), 0);
            EXPECT_GE(removed, times);
            EXPECT_LT(CurveGap(d, orig, 0.0, 1.0), 1e-8);
        }
    }
}

TEST_F(RemoveTest, ValuesThatAreNotInteriorKnotsRemoveNothing)
{
    std::mt19937 rng(4);
    gdx_nurb_curve *c = Keep(bsp_test::RandomCurve(rng, {3, true, false, 10}, model_));
    gdx_nurb_curve *ref = Copy(c);
    const double U_p = c->knots[3], U_end = c->knots[c->num_of_knots - 4];
    for (double u : {U_p, U_end, 0.5 * (c->knots[4] + c->knots[5]) + 1e-7, -3.0, 7.0}) {
        int removed = -1;
        EXPECT_EQ(gdx__RemoveNurbCurveKnot(0, c, u, 3, 1e10, &removed), 0);
        EXPECT_EQ(removed, 0) << u;
        EXPECT_TRUE(bsp_test::SameCurveRecord(c, ref));
    }
}

// An accepted removal keeps the non-rational curve within its tolerance (dense
// samples); times larger than the multiplicity removes at most the multiplicity.
TEST_F(RemoveTest, AcceptedRemovalStaysWithinTolerance)
{
    std::mt19937 rng(8);
    int accepted = 0;
    for (int trial = 0; trial < 60; ++trial) {
        const int p = 1 + trial % 4;
        gdx_nurb_curve *orig = Keep(bsp_test::RandomCurve(rng, {p, true, false, 2 * p + 4}, model_));
        // A smoother curve: the points of a sine wave plus noise of size 0.01.
        std::uniform_real_distribution<double> noise(-0.01, 0.01);
        for (int i = 0; i < orig->num_of_ctrl_pts; ++i) {
            orig->ctrl_pts[4 * i] = i;
            orig->ctrl_pts[4 * i + 1] = std::sin(0.5 * i) + noise(rng);
            orig->ctrl_pts[4 * i + 2] = noise(rng);
        }
        gdx_nurb_curve *c = Copy(orig);
        const double u = c->knots[p + 1 + trial % (c->num_of_ctrl_pts - p - 1)];
        int mult = 0;
        for (int i = 0; i < c->num_of_knots; ++i)
            mult += c->knots[i] == u;
        const double tol = 1.0;
        const int times = mult + 1;
        int removed = -1;
        ASSERT_EQ(gdx__RemoveNurbCurveKnot(0, c, u, times, tol, &removed), 0);
        EXPECT_LE(removed, mult);
        if (removed > 0) {
            ++accepted;
            EXPECT_LE(CurveGap(c, orig, 0.0, 1.0, 2000), tol * (1 + 1e-12)) << "trial " << trial;
        }
    }
    EXPECT_GT(accepted, 5);
}

// ---- data reduction ----

struct Reduction {
    std::vector<double> knots;
    std::vector<double> errors;
};

// The greedy reference: the whole table recomputed before every choice, refused values
// remembered.
Reduction Reference(gdx_nurb_curve *c, const std::vector<double> &t, std::vector<double> errors, double E)
{
    const int p = c->degree;
    std::set<double> refused;
    for (;;) {
        const int n = c->num_of_ctrl_pts;
        if (n - 1 == p)
            break;
        int first = p + 1;
        while (c->knots[first + 1] == c->knots[first])
            ++first;
        std::vector<gdx_KnotRemovalError> table(static_cast<std::size_t>(n));
        int count = 0;
        EXPECT_EQ(gdx__KnotRemovalErrors(0, c, first, n - 1, table.data(), &count), 0);
        int sel = -1;
        for (int e = 0; e < count; ++e) {
            if (refused.count(table[e].value))
                table[e].error = DBL_MAX;
            if (sel < 0 || table[e].error < table[sel].error)
                sel = e;
        }
        if (sel < 0 || table[sel].error == DBL_MAX)
            break;
        const auto &en = table[sel];
        const int r = en.last_index, s = en.multiplicity;
        int a;
        double g = en.error;
        if ((p + s) % 2 == 0) {
            a = r - (p + s) / 2;
        } else {
            a = r - (p + s + 1) / 2 + 1;
            const double al = (c->knots[r] - c->knots[a]) / (c->knots[a + p + 1] - c->knots[a]);
            g = (1 - al) * en.error;
        }
        std::vector<double> ne = errors;
        bool ok = true;
        const auto U = Knots(c);
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t[i] >= U[a] && t[i] <= U[a + p + 1]) {
                ne[i] = g * gdx__OneBasisFunc(p, c->num_of_knots - 1, c->knots, a, t[i]) + errors[i];
                ok = ok && ne[i] <= E;
            }
        if (!ok) {
            refused.insert(en.value);
            continue;
        }
        int removed = 0;
        EXPECT_EQ(gdx__RemoveNurbCurveKnot(0, c, en.value, 1, 1e153, &removed), 0);
        EXPECT_EQ(removed, 1);
        errors = ne;
    }
    return {Knots(c), errors};
}

TEST_F(RemoveTest, DataReductionKeepsDataWithinBoundAndMatchesGreedyReference)
{
    // With an even degree (p + s odd for simple knots) the removal averages two
    // estimates of the new point, and the bound (1 - alpha) Br N(a, p) the reduction
    // accumulates does not cover that removal's deviation; only the table and the
    // errors are compared there.
    for (int p : {1, 2, 3}) {
        SCOPED_TRACE(::testing::Message() << "degree " << p);
        // A dense interpolating polyline or spline through samples of a smooth curve.
        const int m = 120;
        std::vector<double> Q, t(m);
        for (int i = 0; i < m; ++i) {
            const double s = 4.0 * i / (m - 1);
            Q.insert(Q.end(), {s, std::sin(s) * 0.5, 0.1 * s * s});
        }
        gdx_nurb_curve *fit = nullptr;
        ASSERT_EQ(gdx__FitNurbCurve(0, model_, Q.data(), m, p + 1, nullptr, nullptr, 1, 1e-9, &fit), 0);
        Keep(fit);
        // The data parameters: the chord-length ones the fit used.
        t[0] = 0;
        for (int i = 1; i < m; ++i)
            t[i] = t[i - 1] + std::hypot(Q[3 * i] - Q[3 * i - 3], Q[3 * i + 1] - Q[3 * i - 2], Q[3 * i + 2] - Q[3 * i - 1]);
        for (auto &v : t)
            v /= t[m - 1];
        t[m - 1] = 1.0;
        const double E = 1e-3;
        gdx_nurb_curve *c = Copy(fit);
        std::vector<double> errors(m, 0.0);
        ASSERT_EQ(gdx__RemoveKnotsWithinTol(0, c, t.data(), errors.data(), m, E), 0);
        EXPECT_LT(c->num_of_ctrl_pts, m / 2);
        for (int i = 0; i < m; ++i) {
            EXPECT_LE(errors[i], E);
            // The curve moved at each data point by no more than its accumulated error
            // (for odd degrees; see the note on even degrees below).
            if (p % 2 == 1) {
                EXPECT_LE(Distance(CurvePoint(c, t[i]), CurvePoint(fit, t[i])), errors[i] + 1e-12) << "point " << i;
            }
        }
        const Reduction ref = Reference(Copy(fit), t, std::vector<double>(m, 0.0), E);
        EXPECT_EQ(Knots(c), ref.knots);
        for (int i = 0; i < m; ++i)
            EXPECT_NEAR(errors[i], ref.errors[i], 1e-15);
    }
}

TEST_F(RemoveTest, DataReductionEdgeCases)
{
    std::mt19937 rng(6);
    // Bezier curve: nothing to do.
    gdx_nurb_curve *bez = Keep(bsp_test::RandomCurve(rng, {3, true, false, 4}, model_));
    const double tb[3] = {0, 0.5, 1};
    double eb[3] = {0, 0, 0};
    EXPECT_EQ(gdx__RemoveKnotsWithinTol(0, bez, tb, eb, 3, 1.0), 0);
    EXPECT_EQ(bez->num_of_ctrl_pts, 4);
    // Data already at the bound: every removal is refused, nothing changes.
    gdx_nurb_curve *c = Keep(bsp_test::RandomCurve(rng, {3, true, false, 9}, model_));
    gdx_nurb_curve *ref = Copy(c);
    std::vector<double> t(50), e(50, 0.5);
    for (int i = 0; i < 50; ++i)
        t[i] = i / 49.0;
    EXPECT_EQ(gdx__RemoveKnotsWithinTol(0, c, t.data(), e.data(), 50, 0.5), 0);
    EXPECT_TRUE(bsp_test::SameCurveRecord(c, ref));
    EXPECT_TRUE(std::all_of(e.begin(), e.end(), [](double v) { return v == 0.5; }));
    // A control point whose support holds no data point.
    const double two[2] = {0.0, 1.0};
    double e2[2] = {0, 0};
    mpm_DiscardPending(0);
    EXPECT_EQ(gdx__RemoveKnotsWithinTol(0, c, two, e2, 2, 0.5), GDX_BADDATA);
    EXPECT_EQ(mpm_PendingCount(), 0);
}

} // namespace
