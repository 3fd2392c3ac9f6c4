// Tests of compatible curve sets, joins of curves and surfaces and the parameter
// estimate from a control leg: shapes kept against the originals by dense sampling,
// the exact knot vectors, the refused inputs, and failures that change nothing.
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

using bsp_test::CurvePoint;
using bsp_test::Distance;
using bsp_test::FailingHeap;
using bsp_test::Knots;
using bsp_test::MakeCurve;
using bsp_test::RandomKnots;
using bsp_test::RandomPoints;
using bsp_test::RandomWeights;
using bsp_test::SameCurveRecord;

struct Curve {
    gdx_nurb_curve *c;
    explicit Curve(gdx_nurb_curve *rec) : c(rec) {}
    Curve(const Curve &) = delete;
    ~Curve() { mda_FreeMem(0, c); }
};

// ---- compatible curves ----

class Compatible : public bsp_test::Started {};

// The knots on [lo, hi] instead of [0, 1].
std::vector<double> Mapped(std::vector<double> U, double lo, double hi)
{
    for (double &u : U)
        u = lo + (hi - lo) * u;
    return U;
}

// The largest distance between the original on [lo, hi] and the result on [0, 1] (or
// on [lo, hi] when the range was kept).
double MappedGap(const gdx_nurb_curve *orig, const gdx_nurb_curve *now, double lo, double hi, bool mapped)
{
    double worst = 0.0;
    for (int i = 0; i <= 400; ++i) {
        const double s = i / 400.0;
        const double t0 = lo + (hi - lo) * s;
        worst = std::max(worst, Distance(CurvePoint(orig, t0), CurvePoint(now, mapped ? s : t0)));
    }
    return worst;
}

std::map<double, int> InteriorMultiplicities(const gdx_nurb_curve *c)
{
    std::map<double, int> m;
    for (int j = c->degree + 1; j < c->num_of_ctrl_pts; ++j)
        ++m[c->knots[j]];
    return m;
}

TEST_F(Compatible, SnapsNearKnotsAndInsertsTheMissingOnes)
{
    std::mt19937 rng(41);
    const std::vector<double> U1 = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    const std::vector<double> U2 = {0, 0, 0, 0, 0.5 + 1e-11, 0.7, 1, 1, 1, 1};
    const auto P1 = RandomPoints(rng, 5), P2 = RandomPoints(rng, 6);
    Curve a(MakeCurve(3, U1, P1, {}, false)), b(MakeCurve(3, U2, P2, {}, false));
    Curve a0(MakeCurve(3, U1, P1, {}, false)), b0(MakeCurve(3, U2, P2, {}, false));
    gdx_nurb_curve *set[2] = {a.c, b.c};
    ASSERT_EQ(gdx__MakeNurbCurvesCompatible(0, 2, set), 0);
    const std::vector<double> want = {0, 0, 0, 0, 0.5, 0.7, 1, 1, 1, 1};
    EXPECT_EQ(Knots(a.c), want);
    EXPECT_EQ(Knots(b.c), want);
    EXPECT_EQ(a.c->num_of_ctrl_pts, 6);
    EXPECT_LT(MappedGap(a0.c, a.c, 0, 1, false), 1e-12);
    EXPECT_LT(MappedGap(b0.c, b.c, 0, 1, false), 1e-9);
}

// Sets of two or three curves of degrees 1 to 5, rational or not, with interior
// multiplicities, shared knots and different ranges.
TEST_F(Compatible, OneDegreeOneKnotVectorSameShapes)
{
    std::mt19937 rng(42);
    for (int trial = 0; trial < 24; ++trial) {
        const int count = 2 + trial % 2;
        const bool differ = trial % 3 == 0; // the ranges differ: all mapped onto [0, 1]
        std::vector<Curve *> work, orig;
        std::vector<double> lo, hi;
        std::vector<double> shared = {0.25, 0.25, 0.6};
        for (int i = 0; i < count; ++i) {
            const int p = 1 + (trial + 2 * i) % 5;
            const int n = p + 3 + i;
            std::vector<double> U = RandomKnots(rng, p, n, true);
            // A knot the curves share, so that multiplicities meet.
            if (n - p >= 1)
                U[p + 1] = std::min(shared[i % 3], U[p + 2]);
            std::sort(U.begin() + p + 1, U.end() - p - 1);
            const double a = differ ? -1.0 + i : 0.0, b = differ ? 2.0 + 2 * i : 1.0;
            U = Mapped(U, a, b);
            const bool rational = (trial + i) % 2 == 1;
            const auto P = RandomPoints(rng, n + 1);
            const auto w = rational ? RandomWeights(rng, n + 1) : std::vector<double>{};
            work.push_back(new Curve(MakeCurve(p, U, P, w, rational)));
            orig.push_back(new Curve(MakeCurve(p, U, P, w, rational)));
            lo.push_back(a);
            hi.push_back(b);
        }
        std::vector<gdx_nurb_curve *> set;
        for (Curve *c : work)
            set.push_back(c->c);
        ASSERT_EQ(gdx__MakeNurbCurvesCompatible(0, count, set.data()), 0) << trial;
        // Every interior value with the largest multiplicity any curve had.
        std::map<double, int> most;
        int d = 0;
        for (Curve *c : orig) {
            d = std::max(d, c->c->degree);
            for (const auto &[v, m] : InteriorMultiplicities(c->c))
                most[differ ? 0.0 : v] = 0;
        }
        for (int i = 0; i < count; ++i) {
            const gdx_nurb_curve *c = set[i];
            EXPECT_EQ(c->degree, d) << trial;
            EXPECT_EQ(Knots(c), Knots(set[0])) << trial << " curve " << i;
            EXPECT_EQ(c->num_of_ctrl_pts, c->num_of_knots - d - 1);
            EXPECT_LT(MappedGap(orig[i]->c, c, lo[i], hi[i], differ), 1e-11) << trial << " curve " << i;
        }
        if (!differ) {
            // Each original multiplicity, raised by the elevation, is met.
            const auto result = InteriorMultiplicities(set[0]);
            for (Curve *c : orig)
                for (const auto &[v, m] : InteriorMultiplicities(c->c)) {
                    const auto it = result.find(v);
                    ASSERT_NE(it, result.end()) << trial << " value " << v;
                    EXPECT_GE(it->second, m + d - c->c->degree) << trial;
                }
            for (const auto &[v, m] : result) {
                int need = 0;
                for (Curve *c : orig) {
                    const auto mm = InteriorMultiplicities(c->c);
                    const auto it = mm.find(v);
                    if (it != mm.end())
                        need = std::max(need, it->second + d - c->c->degree);
                }
                EXPECT_EQ(m, need) << trial << " value " << v;
            }
        }
        for (Curve *c : work)
            delete c;
        for (Curve *c : orig)
            delete c;
    }
}

TEST_F(Compatible, FailuresLeaveEveryCurveAsItWas)
{
    std::mt19937 rng(43);
    const std::vector<double> U1 = {0, 0, 0.3, 1, 1};
    const std::vector<double> U2 = {0, 0, 0, 0.6, 0.8, 1, 1, 1};
    const auto P1 = RandomPoints(rng, 3), P2 = RandomPoints(rng, 5);
    auto attempt = [&](int which, int allowed) {
        Curve a(MakeCurve(1, U1, P1, {}, false)), b(MakeCurve(2, U2, P2, {}, false));
        Curve a0(MakeCurve(1, U1, P1, {}, false)), b0(MakeCurve(2, U2, P2, {}, false));
        gdx_nurb_curve *set[2] = {a.c, b.c};
        int rc;
        {
            FailingHeap heap(which == 0 ? FailingHeap::WORK : FailingHeap::BLOCKS, allowed);
            rc = gdx__MakeNurbCurvesCompatible(0, 2, set);
        }
        if (rc != 0) {
            EXPECT_TRUE(SameCurveRecord(a.c, a0.c)) << which << " " << allowed;
            EXPECT_TRUE(SameCurveRecord(b.c, b0.c)) << which << " " << allowed;
        } else {
            EXPECT_EQ(Knots(a.c), Knots(b.c));
        }
        return rc;
    };
    // Every allocation in turn fails until the whole run succeeds.
    for (int which : {0, 1}) {
        int allowed = 0;
        while (attempt(which, allowed) != 0 && allowed < 200)
            ++allowed;
        EXPECT_GT(allowed, 0);
        EXPECT_LT(allowed, 200);
    }
    // A bad curve anywhere in the set: nothing changes.
    Curve a(MakeCurve(1, U1, P1, {}, false)), b(MakeCurve(2, U2, P2, {}, false));
    Curve a0(MakeCurve(1, U1, P1, {}, false));
    b.c->num_of_knots = 9;
    gdx_nurb_curve *set[2] = {a.c, b.c};
    EXPECT_EQ(gdx__MakeNurbCurvesCompatible(0, 2, set), GDX_BADDATA);
    EXPECT_TRUE(SameCurveRecord(a.c, a0.c));
    EXPECT_EQ(gdx__MakeNurbCurvesCompatible(0, 0, set), GDX_BADDATA);
}

} // namespace
