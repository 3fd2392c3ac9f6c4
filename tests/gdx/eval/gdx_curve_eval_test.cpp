// Tests of the parameter services and of NURB curve evaluation: the parameter check and
// the normalised map, the knot-span and breakpoint searches against a reference scan,
// and NURB points and derivatives (non-rational and rational, degrees 1 to 7, interior
// knots of every multiplicity, both sides of a knot) against an independent evaluator
// (de Boor on the homogeneous points, basis-function derivatives from their recursion,
// the Leibniz quotient rule) and against central differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bsp.h"
#include "gdx_curve_support.h"
#include "gdx_eval_private.h"

namespace {

using namespace gdx_curve_test;

// ---- parameter check ----

struct CheckCase {
    const char *what;
    int flags;
    // The range and the parameter handed to the check; under GDX_NORMALISED the range is ignored
    // and [0, 1] applies.
    double lo, hi, t;
    // Zero when the parameter is accepted, also when it had to be moved onto an end.
    mpm_MsgCode status;
    double expected; // the parameter afterwards
};

class ParmCheck : public CurveModel {};

TEST_F(ParmCheck, Table)
{
    const double tol = GDX_DEFAULT_PARM_SPACE_PNT_TOL;
    // A parameter is kept, moved exactly onto an end, or refused. A refusal leaves it as it was,
    // so those rows expect their own input back. Without GDX_SNAP_TO_ENDS only values outside the
    // range are moved; with it, values inside but within the tolerance of an end are moved too.
    const CheckCase cases[] = {
        {"inside", 0, 1.0, 3.0, 2.0, 0, 2.0},
        {"at the start", 0, 1.0, 3.0, 1.0, 0, 1.0},
        {"at the end", 0, 1.0, 3.0, 3.0, 0, 3.0},
        {"just below, set onto the start", 0, 1.0, 3.0, 1.0 - 0.5 * tol, 0, 1.0},
        {"just above, set onto the end", 0, 1.0, 3.0, 3.0 + 0.5 * tol, 0, 3.0},
        {"below by more than tol", 0, 1.0, 3.0, 1.0 - 2 * tol, GDX_PARMOUTOFRANGE, 1.0 - 2 * tol},
        {"above by more than tol", 0, 1.0, 3.0, 3.0 + 2 * tol, GDX_PARMOUTOFRANGE, 3.0 + 2 * tol},
        {"near the start without snap stays", 0, 1.0, 3.0, 1.0 + 0.5 * tol, 0, 1.0 + 0.5 * tol},
        {"snap near the start", GDX_SNAP_TO_ENDS, 1.0, 3.0, 1.0 + 0.5 * tol, 0, 1.0},
        {"snap near the end", GDX_SNAP_TO_ENDS, 1.0, 3.0, 3.0 - 0.5 * tol, 0, 3.0},
        {"snap leaves the inside alone", GDX_SNAP_TO_ENDS, 1.0, 3.0, 1.0 + 2 * tol, 0, 1.0 + 2 * tol},
        {"normalised ignores lo and hi", GDX_NORMALISED, 5.0, 9.0, 0.5, 0, 0.5},
        {"normalised just below 0", GDX_NORMALISED, 5.0, 9.0, -0.5 * tol, 0, 0.0},
        {"normalised just above 1", GDX_NORMALISED, 5.0, 9.0, 1.0 + 0.5 * tol, 0, 1.0},
        {"normalised beyond 1", GDX_NORMALISED, 5.0, 9.0, 1.0 + 2 * tol, GDX_PARMOUTOFRANGE, 1.0 + 2 * tol},
        {"normalised, a value of the real range", GDX_NORMALISED, 5.0, 9.0, 6.0, GDX_PARMOUTOFRANGE, 6.0},
        {"normalised snap", GDX_NORMALISED | GDX_SNAP_TO_ENDS, 5.0, 9.0, 1.0 - 0.5 * tol, 0, 1.0},
        {"not a number", 0, 1.0, 3.0, std::nan(""), GDX_PARMOUTOFRANGE, std::nan("")},
        {"infinity", 0, 1.0, 3.0, HUGE_VAL, GDX_PARMOUTOFRANGE, HUGE_VAL},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.what);
        mpm_DiscardPending(0);
        // The check may change the parameter in place, so each case works on a copy.
        double t = c.t;
        EXPECT_EQ(gdx__CheckParm(c.flags, &t, c.lo, c.hi), c.status);
        // A NaN compares unequal to itself, so this case needs its own test. It also compares
        // false with both ends, which means that a check written as "refuse if below or above"
        // would let it through.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(t));
        else
            EXPECT_EQ(t, c.expected);
        if (c.status != 0) {
            EXPECT_EQ(LastCode(), GDX_PARMOUTOFRANGE);
            EXPECT_EQ(LastSeverity(), MPM_ERROR);
        }
    }
}

TEST_F(ParmCheck, ReadsTheToleranceAtEveryCall)
{
    // The parameter is 5e-4 below the start: beyond the default tolerance, hence refused, but
    // within the 1e-3 set next, hence moved onto 1.0. A tolerance cached by the first call would
    // refuse it twice.
    double t = 1.0 - 5e-4;
    EXPECT_EQ(gdx__CheckParm(0, &t, 1.0, 2.0), GDX_PARMOUTOFRANGE);
    gdx_Tolerances->PARM_SPACE_PNT_TOL = 1e-3;
    t = 1.0 - 5e-4;
    EXPECT_EQ(gdx__CheckParm(0, &t, 1.0, 2.0), 0);
    EXPECT_EQ(t, 1.0);
}

TEST(NormalisedMap, EndsAreExactAndTheOrderIsKept)
{
    struct Case {
        double s, a, b, expected;
    };
    // The ends are compared exactly because a + s * (b - a) at s = 1 can miss b by a rounding.
    // Parameters within a few units of rounding of 0 or 1 give the end itself. For a descending
    // range the map goes down: 3 + 0.25 * (1 - 3) = 2.5.
    const Case cases[] = {
        {0.0, 0.1, 0.7, 0.1},
        {1e-17, 0.1, 0.7, 0.1},
        {2.220446049250313e-16, 1e-3, 0.7, 1e-3},
        {1.0, 0.1, 0.7, 0.7},
        {1.0 - 1e-16, 0.1, 0.7, 0.7},
        {0.9999999999999998, 0.1, 0.7, 0.7},
        {0.5, 0.0, 4.0, 2.0},
        {0.25, 3.0, 1.0, 2.5}, // taken from a to b even when b < a
        {1.0, 3.0, 1.0, 1.0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(gdx__NormalisedParm(c.s, c.a, c.b), c.expected) << c.s << " on " << c.a << ".." << c.b;
    // Just inside the snapping limits the map is the plain affine one.
    EXPECT_GT(gdx__NormalisedParm(4.5e-16, 1e-3, 0.7), 1e-3);
    // The parameter is about 3.3e-16 below 1, which moves the result by 0.6 times that, about
    // 2e-16. Doubles just below 0.7 are about 1.1e-16 apart, so the shift is large enough to be
    // seen.
    EXPECT_LT(gdx__NormalisedParm(0.9999999999999997, 0.1, 0.7), 0.7);
}

// ---- knot-span search ----

// The span by definition: U[k] <= t < U[k + 1] (left: U[k] < t <= U[k + 1]) within the
// domain, the first or last span of non-zero length at and beyond its ends.
int ReferenceSpan(const std::vector<double> &U, int order, double t, bool left)
{
    const int p = order - 1;
    // The index of the last control point. The domain is from U[p] to U[n + 1]; with 7 knots and
    // order 3, n is 3 and the domain runs from U[2] to U[4].
    const int n = static_cast<int>(U.size()) - order - 1;
    // At or before the start the side has no effect. The scan goes up past empty spans, so a start
    // knot repeated inside the domain does not yield a span of zero length.
    if (t <= U[p]) {
        for (int k = p; k <= n; ++k)
            if (U[k] < U[k + 1])
                return k;
    }
    // The mirror image at the end: the scan goes down to the last span that is not empty, again
    // for either side.
    if (t >= U[n + 1]) {
        for (int k = n; k >= p; --k)
            if (U[k] < U[k + 1])
                return k;
    }
    // The half-open intervals of one side do not overlap and together cover the inside of the
    // domain, so at most one k fits. At a knot the right side takes the span that starts there and
    // the left side the one that ends there. Empty spans satisfy neither condition.
    for (int k = p; k <= n; ++k)
        if (left ? (U[k] < t && t <= U[k + 1]) : (U[k] <= t && t < U[k + 1]))
            return k;
    return -1;
}

// A clamped random knot vector of count knots with repeated interior values.
std::vector<double> RandomKnots(Lcg &rng, int count, int order)
{
    std::vector<double> U;
    for (int i = 0; i < order; ++i)
        U.push_back(0.0);
    double x = 0.0;
    // Stops while there is still room for the closing run of order knots, so the vector ends with
    // exactly count entries. That holds as long as count is at least twice the order.
    while (static_cast<int>(U.size()) < count - order) {
        x += 0.25 + rng.Next() % 4; // integral steps keep the values exact
        // An interior knot is repeated at most order - 1 times, that is, as often as the degree.
        // For order 1 the modulus is set to 1, since order - 1 would make it a division by zero.
        const int mult = 1 + rng.Next() % (order - 1 > 0 ? order - 1 : 1);
        for (int m = 0; m < mult && static_cast<int>(U.size()) < count - order; ++m)
            U.push_back(x);
    }
    // A last step puts the end knot above every interior one, so the final span is not empty.
    x += 1.0;
    for (int i = 0; i < order; ++i)
        U.push_back(x);
    return U;
}

TEST(KnotSpan, SmallExample)
{
    // Order 3 gives the domain from U[2] = 0 to U[4] = 1 with two spans, 2 for [0, 0.5] and 3 for
    // [0.5, 1]. The side matters at the interior knot 0.5; at 0 and at 1 one span is available and
    // either side returns it.
    const double U[] = {0, 0, 0, 0.5, 1, 1, 1};
    EXPECT_EQ(gdx__FindKnotSpan(0, U, 7, 3, 0.5), 3);
    EXPECT_EQ(gdx__FindKnotSpan(GDX_LEFT_U, U, 7, 3, 0.5), 2);
    EXPECT_EQ(gdx__FindKnotSpan(GDX_LEFT_V, U, 7, 3, 0.5), 2);
    EXPECT_EQ(gdx__FindKnotSpan(0, U, 7, 3, 0.0), 2);
    EXPECT_EQ(gdx__FindKnotSpan(0, U, 7, 3, 1.0), 3);
    EXPECT_EQ(gdx__FindKnotSpan(GDX_LEFT_U, U, 7, 3, 0.0), 2);
    EXPECT_EQ(gdx__FindKnotSpan(0, U, 7, 3, 0.25), 2);
    EXPECT_EQ(gdx__FindKnotSpan(0, U, 7, 3, 0.75), 3);
}

TEST(KnotSpan, BisectionAndLinearSearchAgreeWithTheDefinition)
{
    Lcg rng(12345);
    for (int trial = 0; trial < 40; ++trial) {
        const int order = 1 + trial % 6;
        // Long vectors take the bisection, short ones the linear search.
        const int count = trial % 4 == 3 ? 20 + rng.Next() % 60 : 100 + rng.Next() % 150;
        const std::vector<double> U = RandomKnots(rng, count, order);
        const int K = static_cast<int>(U.size());
        const int p = order - 1;
        // The probes are a point on each side of the domain, every knot value, and the middle of
        // every span that is not empty. Knot values are where the two sides differ, and the outer
        // points test the clamping to the first and last spans.
        std::vector<double> probes = {U[p] - 1.0, U[K - order] + 1.0};
        for (int i = 0; i < K; ++i) {
            probes.push_back(U[i]);
            if (i + 1 < K && U[i] < U[i + 1])
                probes.push_back((U[i] + U[i + 1]) / 2);
        }
        for (double t : probes)
            for (int flags : {0, GDX_LEFT_U, GDX_LEFT_V, GDX_LEFT_U | GDX_LEFT_V}) {
                // Either left flag, or both, selects the left side; the curve search does not tell
                // U from V.
                const bool left = flags != 0;
                const int expected = ReferenceSpan(U, order, t, left);
                ASSERT_EQ(gdx__FindKnotSpan(flags, U.data(), K, order, t), expected)
                    << "trial " << trial << " K " << K << " order " << order << " t " << t << " flags " << flags;
                // The linear search takes the index of the last knot instead of the count, and the
                // side as -1 or 1 instead of as flags, so the arguments are converted before the
                // two are compared.
                ASSERT_EQ(gdx__FindKnotSpanLinear(U.data(), K - 1, order, t, left ? -1 : 1), expected);
            }
    }
}

TEST(KnotSpan, BisectionOnADomainWithRunsAtBothEnds)
{
    // A long vector whose first and last interior knots repeat the end values' neighbours.
    std::vector<double> U = {0, 0, 0, 0};
    for (int i = 1; i <= 100; ++i)
        U.push_back(i);
    // The vector now has 108 knots, and an interior value i stands at index i + 3. So 50 starts
    // span 53 and ends span 52, and the last span that is not empty is K - 5 = 103, from 100 to
    // 101. Values beyond the end return that one too.
    U.insert(U.end(), {101, 101, 101, 101});
    const int K = static_cast<int>(U.size());
    EXPECT_EQ(gdx__FindKnotSpan(0, U.data(), K, 4, -5.0), 3);
    EXPECT_EQ(gdx__FindKnotSpan(0, U.data(), K, 4, 0.0), 3);
    EXPECT_EQ(gdx__FindKnotSpan(0, U.data(), K, 4, 101.0), K - 5);
    EXPECT_EQ(gdx__FindKnotSpan(GDX_LEFT_U, U.data(), K, 4, 101.0), K - 5);
    EXPECT_EQ(gdx__FindKnotSpan(0, U.data(), K, 4, 1e9), K - 5);
    EXPECT_EQ(gdx__FindKnotSpan(0, U.data(), K, 4, 50.0), 53);
    EXPECT_EQ(gdx__FindKnotSpan(GDX_LEFT_U, U.data(), K, 4, 50.0), 52);
}

// ---- breakpoint search ----

TEST(Breakpoints, IntervalsAndSides)
{
    // The value 1 is repeated, so interval 1 is empty. From the right, 1.0 belongs to interval 2,
    // which starts at the second copy; from the left, to interval 0, which ends at the first.
    const double b[] = {0.0, 1.0, 1.0, 2.0, 3.0};
    struct Case {
        double t;
        int right, left;
    };
    // Unlike the knot-span search, this one does not clamp: parameters beyond the ends give -1. At
    // the two ends both sides return the one interval that touches the end.
    const Case cases[] = {
        {0.0, 0, 0},  {0.5, 0, 0},  {1.0, 2, 0}, // the empty interval [1, 1] is never chosen
        {1.5, 2, 2},  {2.0, 3, 2},  {3.0, 3, 3},  {-0.1, -1, -1}, {3.1, -1, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(gdx__FindBreakpoint(0, 5, b, c.t), c.right) << c.t;
        EXPECT_EQ(gdx__FindBreakpoint(GDX_LEFT_U, 5, b, c.t), c.left) << c.t;
        EXPECT_EQ(gdx__FindBreakpoint(GDX_LEFT_V, 5, b, c.t), c.left) << c.t;
    }
    // A single breakpoint bounds no interval, so even its own value is not found.
    EXPECT_EQ(gdx__FindBreakpoint(0, 1, b, 0.0), -1);
}

// ---- NURB curves against an independent evaluator ----

struct Reference {
    // Knots, ascending, P.size() + p + 1 of them. The searches and recursions below index on that
    // count without checking it.
    std::vector<double> U;
    // Homogeneous control points: the coordinates are already multiplied by the weight, so sums
    // over them need no further weighting.
    std::vector<Hom> P;
    int p;

    // The side convention at t: right-continuous, except at the domain end.
    bool LeftAt(double t, bool left) const
    {
        const int n = static_cast<int>(P.size()) - 1;
        // No span starts at the domain end, so a right-hand search there would find nothing; the
        // left side is forced. At the start the opposite holds and the right side is forced.
        if (t >= U[n + 1])
            return true;
        if (t <= U[p])
            return false;
        return left;
    }
    // Finds the span of t by its definition, without clamping, so t has to lie in the domain and
    // the side has to have passed through LeftAt first. Otherwise the result is -1, which the
    // caller would use as an index.
    int Span(double t, bool left) const
    {
        const int n = static_cast<int>(P.size()) - 1;
        for (int k = p; k <= n; ++k)
            if (left ? (U[k] < t && t <= U[k + 1]) : (U[k] <= t && t < U[k + 1]))
                return k;
        return -1;
    }
    // The homogeneous point by de Boor's algorithm.
    Hom DeBoor(double t, bool left) const
    {
        left = LeftAt(t, left);
        const int k = Span(t, left);
        // On span k the points P[k - p] to P[k] are the ones with influence, and the algorithm
        // reduces these p + 1 points to one in p rounds.
        std::vector<Hom> d(P.begin() + (k - p), P.begin() + (k + 1));
        // The inner loop goes down because d[j] is built from d[j - 1] of the previous round.
        // Going up would overwrite that value before it is read.
        for (int r = 1; r <= p; ++r)
            for (int j = p; j >= r; --j) {
                // The denominator spans an interval that contains span k, which is not empty, so
                // it cannot be zero even next to repeated knots.
                const double a = (t - U[k - p + j]) / (U[j + 1 + k - r] - U[k - p + j]);
                d[j] = {(1 - a) * d[j - 1].wx + a * d[j].wx, (1 - a) * d[j - 1].wy + a * d[j].wy,
                        (1 - a) * d[j - 1].wz + a * d[j].wz, (1 - a) * d[j - 1].w + a * d[j].w};
            }
        return d[p];
    }
    // The k-th derivatives of every basis function of degree p at t, from the recursion
    // N'(i, q) = q N(i, q - 1) / (U[i + q] - U[i]) - q N(i + 1, q - 1) / (U[i + q + 1] - U[i + 1]).
    std::vector<std::vector<double>> BasisDerivs(double t, bool left, int nmax) const
    {
        left = LeftAt(t, left);
        const int K = static_cast<int>(U.size());
        // D[q][k][i], i = 0 ... K - q - 2.
        std::vector<std::vector<std::vector<double>>> D(p + 1);
        for (int q = 0; q <= p; ++q)
            D[q].assign(nmax + 1, std::vector<double>(K, 0.0));
        // Degree 0: the function of the one span that holds t is 1 and the others are 0. The side
        // enters the recursion here and nowhere else, so the derivatives of higher degree are
        // one-sided through this choice.
        for (int i = 0; i + 1 < K; ++i)
            D[0][0][i] = (left ? (U[i] < t && t <= U[i + 1]) : (U[i] <= t && t < U[i + 1])) ? 1.0 : 0.0;
        // Repeated knots make some denominators zero. The convention that such a term counts as 0
        // keeps the recursion valid for knots of any multiplicity.
        auto ratio = [](double a, double b) { return b == 0.0 ? 0.0 : a / b; };
        for (int q = 1; q <= p; ++q)
            for (int i = 0; i + q + 1 < K; ++i) {
                D[q][0][i] = ratio(t - U[i], U[i + q] - U[i]) * D[q - 1][0][i] +
                             ratio(U[i + q + 1] - t, U[i + q + 1] - U[i + 1]) * D[q - 1][0][i + 1];
                // Derivative k at degree q needs derivative k - 1 at degree q - 1, so lower
                // degrees are finished first. Derivatives above degree 0 start as zeros in the
                // table, and that carries through: for k larger than the degree the result is 0,
                // which is why nmax may exceed p.
                for (int k = 1; k <= nmax; ++k)
                    D[q][k][i] = q * (ratio(D[q - 1][k - 1][i], U[i + q] - U[i]) -
                                      ratio(D[q - 1][k - 1][i + 1], U[i + q + 1] - U[i + 1]));
            }
        return D[p];
    }
    // Point and derivatives 0 ... nmax of the curve, rational by the quotient rule.
    std::vector<Vec3> Derivs(double t, bool left, int nmax, bool rational) const
    {
        const auto N = BasisDerivs(t, left, nmax);
        std::vector<Hom> A(nmax + 1, {0, 0, 0, 0});
        // Sums over all control points and not just the p + 1 of the current span. The other basis
        // functions are zero there, so no span index is needed and a wrong span cannot hide in the
        // reference.
        for (int k = 0; k <= nmax; ++k)
            for (std::size_t i = 0; i < P.size(); ++i) {
                const double f = N[k][i];
                A[k].wx += f * P[i].wx;
                A[k].wy += f * P[i].wy;
                A[k].wz += f * P[i].wz;
                A[k].w += f * P[i].w;
            }
        std::vector<Vec3> C(nmax + 1);
        if (!rational) {
            for (int k = 0; k <= nmax; ++k)
                C[k] = {A[k].wx, A[k].wy, A[k].wz};
            return C;
        }
        // Leibniz: A^(k) = sum over i of binom(k, i) w^(i) C^(k - i).
        for (int k = 0; k <= nmax; ++k) {
            Vec3 v = {A[k].wx, A[k].wy, A[k].wz};
            // Solving for C[k] uses C[0] to C[k - 1], so the outer loop has to go up. The term i =
            // 0 is the one that holds C[k] itself; it is left out here and accounted for by the
            // division by the weight.
            for (int i = 1; i <= k; ++i) {
                double binom = 1.0;
                // Builds the binomial coefficient factor by factor, with an exact division at
                // every step. For k = 4 and i = 2 it goes 1, then 1 * 4 / 1 = 4, then 4 * 3 / 2 =
                // 6.
                for (int j = 0; j < i; ++j)
                    binom = binom * (k - j) / (j + 1);
                v.x -= binom * A[i].w * C[k - i].x;
                v.y -= binom * A[i].w * C[k - i].y;
                v.z -= binom * A[i].w * C[k - i].z;
            }
            C[k] = {v.x / A[0].w, v.y / A[0].w, v.z / A[0].w};
        }
        return C;
    }
};

class NurbEval : public CurveModel {
protected:
    // Control points in a box of side 10, weights in [0.5, 2] when rational (stored
    // homogeneous).
    static std::vector<Hom> RandomPoints(Lcg &rng, int count, bool rational)
    {
        std::vector<Hom> P;
        for (int i = 0; i < count; ++i) {
            const double w = rational ? rng.Uniform(0.5, 2.0) : 1.0;
            // The entries of a braced list are evaluated from left to right, so the draws from the
            // generator come in a fixed order and a seed gives the same points each time.
            P.push_back({w * rng.Uniform(-5, 5), w * rng.Uniform(-5, 5), w * rng.Uniform(-5, 5), w});
        }
        return P;
    }
};

TEST_F(NurbEval, DegreesOneToSevenWithEveryInteriorMultiplicity)
{
    Lcg rng(777);
    for (int p = 1; p <= 7; ++p)
        for (int mult = 1; mult <= p; ++mult)
            for (bool rational : {false, true}) {
                // The knots are p + 1 zeros, 0.2, then 0.45 repeated mult times, 0.7 and p + 1
                // ones. With mult at most p the curve has no jump at 0.45, but at mult = p its
                // first derivative may differ between the sides.
                std::vector<double> U(p + 1, 0.0);
                U.push_back(0.2);
                U.insert(U.end(), mult, 0.45);
                U.push_back(0.7);
                U.insert(U.end(), p + 1, 1.0);
                // From the relation knots = points + p + 1. For p = 2 and mult = 2 there are 10
                // knots and so 7 points.
                const int count = static_cast<int>(U.size()) - p - 1;
                Reference ref{U, RandomPoints(rng, count, rational), p};
                const db_ptr curve = Nurb(p, U, ref.P, rational);
                // Two entries beyond the degree: these are zero for a polynomial curve but in
                // general not for a rational one.
                const int n = p + 2;
                // The scale of the k-th derivative: the points' size times p!/(p-k)! over
                // the shortest span to the k-th power; weights add their own factor.
                for (double t : {0.0, 0.1, 0.2, 0.33, 0.45, 0.6, 0.7, 0.85, 1.0})
                    for (int flags : {0, GDX_LEFT_U}) {
                        SCOPED_TRACE(testing::Message() << "p " << p << " mult " << mult << " rational "
                                                        << rational << " t " << t << " flags " << flags);
                        const auto got = Eval(flags, curve, t, n);
                        const auto want = ref.Derivs(t, flags != 0, n, rational);
                        // A second route to the point that does not share the basis-function
                        // recursion, so an error in the reference itself would also come to light.
                        const Hom h = ref.DeBoor(t, flags != 0);
                        EXPECT_VEC_NEAR(got[0], (Vec3{h.wx / h.w, h.wy / h.w, h.wz / h.w}), 1e-12);
                        double scale = 10.0;
                        for (int k = 0; k <= n; ++k) {
                            const double tol = 1e-11 * scale;
                            EXPECT_VEC_NEAR(got[k], want[k], tol) << "entry " << k;
                            // Derivatives grow with the degree and with the inverse of the
                            // shortest span, 0.2 here, so the tolerance grows with them. For a
                            // non-rational cubic the scale goes from 10 to 10 * 3 / 0.2 = 150 at
                            // the first derivative. The lower limit of 1 keeps it from becoming
                            // zero beyond the degree.
                            scale *= (rational ? 4.0 * (p + 1) : std::max(p - k, 1)) / 0.2;
                        }
                        if (!rational) {
                            for (int k = p + 1; k <= n; ++k)
                                EXPECT_VEC_EQ(got[k], (Vec3{0, 0, 0}));
                        }
                    }
            }

}

TEST_F(NurbEval, DerivativesMatchCentralDifferences)
{
    Lcg rng(4242);
    for (int p = 1; p <= 7; ++p)
        for (bool rational : {false, true}) {
            // The samples below stay at least 0.05 from these knots, and the step h is 1e-5, so t
            // - h and t + h lie on the same polynomial piece. A difference taken across a knot
            // would mix two pieces.
            std::vector<double> U(p + 1, 0.0);
            U.insert(U.end(), {0.25, 0.5, 0.5, 0.75});
            U.insert(U.end(), p + 1, 1.0);
            const int count = static_cast<int>(U.size()) - p - 1;
            if (count < p + 1)
                continue;
            const db_ptr curve = Nurb(p, U, RandomPoints(rng, count, rational), rational);
            const int n = std::min(p + 1, 5);
            const double h = 1e-5;
            for (double t : {0.1, 0.3, 0.6, 0.9}) {
                const auto c = Eval(0, curve, t, n);
                const auto plus = Eval(0, curve, t + h, n);
                const auto minus = Eval(0, curve, t - h, n);
                // Entry k is checked against the difference of entry k - 1, so the chain starts
                // from the points and an error in one order appears at the next. The reference
                // evaluator is not involved.
                for (int k = 1; k <= n; ++k) {
                    const Vec3 fd = {(plus[k - 1].x - minus[k - 1].x) / (2 * h),
                                     (plus[k - 1].y - minus[k - 1].y) / (2 * h),
                                     (plus[k - 1].z - minus[k - 1].z) / (2 * h)};
                    // The derivatives of random curves vary widely in size, so the allowed error
                    // follows the entry and its successor; the 1.0 keeps it positive when both are
                    // zero.
                    const double scale = 1.0 + Norm(c[k]) + Norm(c[std::min(k + 1, n)]);
                    EXPECT_VEC_NEAR(c[k], fd, 1e-4 * scale)
                        << "p " << p << " rational " << rational << " t " << t << " entry " << k;
                }
            }
        }
}

TEST_F(NurbEval, LongKnotVectorsTakeTheBisection)
{
    Lcg rng(99);
    for (int p : {2, 3, 5}) {
        // With 140 knots the vector falls in the range of lengths that the knot-span test counts
        // as long. Interior knots may be repeated up to p times, so corners occur.
        std::vector<double> U = RandomKnots(rng, 140, p + 1);
        const int count = static_cast<int>(U.size()) - p - 1;
        Reference ref{U, RandomPoints(rng, count, true), p};
        const db_ptr curve = Nurb(p, U, ref.P, true);
        const double end = U[U.size() - 1];
        for (int i = 0; i <= 40; ++i) {
            const double t = end * i / 40;
            for (int flags : {0, GDX_LEFT_U}) {
                const auto got = Eval(flags, curve, t, 1);
                const auto want = ref.Derivs(t, flags != 0, 1, true);
                EXPECT_VEC_NEAR(got[0], want[0], 1e-11) << t;
                // Relative to the size of the derivative, because close knots make some
                // derivatives large; the 1 covers those near zero.
                EXPECT_VEC_NEAR(got[1], want[1], 1e-8 * (1 + Norm(want[1]))) << t;
            }
        }
        // Every knot value, from both sides.
        for (double t : U)
            for (int flags : {0, GDX_LEFT_U}) {
                // At a knot repeated p times the derivative can jump, so the two sides may have
                // different answers. This is where a bisection that stopped on the wrong side of a
                // run of equal knots would be noticed.
                const auto got = Eval(flags, curve, t, 1);
                const auto want = ref.Derivs(t, flags != 0, 1, true);
                EXPECT_VEC_NEAR(got[1], want[1], 1e-8 * (1 + Norm(want[1]))) << t << " flags " << flags;
            }
    }
}

TEST_F(NurbEval, WeightsAllTwoGiveTheNonRationalCurve)
{
    Lcg rng(5);
    const std::vector<double> U = {0, 0, 0, 0, 0.3, 0.6, 0.6, 1, 1, 1, 1};
    std::vector<Hom> plain = RandomPoints(rng, 7, false);
    // Multiplying all four homogeneous coordinates by 2 leaves the projected points unchanged. The
    // curves are therefore the same, but the second one goes through the rational evaluation.
    std::vector<Hom> weighted;
    for (const Hom &h : plain)
        weighted.push_back({2 * h.wx, 2 * h.wy, 2 * h.wz, 2.0});
    const db_ptr a = Nurb(3, U, plain, false);
    const db_ptr b = Nurb(3, U, weighted, true);
    for (double t : {0.0, 0.15, 0.3, 0.45, 0.6, 0.8, 1.0}) {
        // Entries 4 and 5 are beyond the degree 3. They are zero on the plain curve, and the
        // quotient rule has to reproduce that within the tolerance, since a constant weight has no
        // derivatives.
        const auto pa = Eval(0, a, t, 5);
        const auto pb = Eval(0, b, t, 5);
        for (int k = 0; k <= 5; ++k)
            EXPECT_VEC_NEAR(pb[k], pa[k], 1e-11 * (1 + Norm(pa[k]))) << t << " entry " << k;
    }
}

TEST_F(NurbEval, XyPlanarCurvesHaveZeroZInEveryEntry)
{
    Lcg rng(8);
    const std::vector<double> U = {0, 0, 0, 0.5, 1, 1, 1};
    for (bool rational : {false, true}) {
        // The stored z values are not read.
        const db_ptr curve = Nurb(2, U, RandomPoints(rng, 4, rational), rational, true);
        for (double t : {0.0, 0.25, 0.5, 1.0}) {
            const auto e = Eval(0, curve, t, 4);
            for (int k = 0; k <= 4; ++k)
                EXPECT_EQ(e[k].z, 0.0) << "rational " << rational << " t " << t << " entry " << k;
            // A point with x different from zero shows that the zeros in z are not those of a
            // result that is zero throughout.
            EXPECT_NE(e[0].x, 0.0);
        }
    }
}

TEST_F(NurbEval, OneSidedDerivativesAtACorner)
{
    // Degree 1 through (0,0,0), (1,0,0), (1,1,0): a corner at the knot 1.
    const db_ptr curve = Nurb(1, {0, 0, 1, 2, 2}, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}}, false);
    // The derivative at the corner depends on the side: (0, 1, 0) for the segment that starts at
    // the knot and (1, 0, 0) for the one that ends there. Both left flags have to act alike on a
    // curve.
    EXPECT_VEC_EQ(Eval(0, curve, 1.0, 1)[1], (Vec3{0, 1, 0}));
    EXPECT_VEC_EQ(Eval(GDX_LEFT_U, curve, 1.0, 1)[1], (Vec3{1, 0, 0}));
    EXPECT_VEC_EQ(Eval(GDX_LEFT_V, curve, 1.0, 1)[1], (Vec3{1, 0, 0}));
    EXPECT_VEC_EQ(Eval(0, curve, 1.0, 1)[0], (Vec3{1, 0, 0}));
    // Under the normalised flag the derivative stays per unit of the curve's parameter.
    EXPECT_VEC_EQ(Eval(GDX_NORMALISED, curve, 0.5, 1)[1], (Vec3{0, 1, 0}));
    // The domain is [0, 2], so the normalised 0.5 is the knot 1. A derivative per normalised unit
    // would be twice as long, (2, 0, 0) here instead of (1, 0, 0).
    EXPECT_VEC_EQ(Eval(GDX_NORMALISED | GDX_LEFT_U, curve, 0.5, 1)[1], (Vec3{1, 0, 0}));
}

TEST_F(NurbEval, ParametersNearTheDomainAndTheNormalisedEnds)
{
    const double tol = GDX_DEFAULT_PARM_SPACE_PNT_TOL;
    // x = t on a straight line, with bounds inside the domain.
    const double bounds[2] = {1e-3, 0.7};
    // The bounds and the knot domain play different parts: plain parameters are checked against
    // the domain [0, 1], while normalised ones run over the bounds from 1e-3 to 0.7. That is why
    // 0.9 is accepted below.
    const db_ptr line = Nurb(1, {0, 0, 1, 1}, {{0, 0, 0, 1}, {1, 2, 0, 1}}, false, false, bounds);
    EXPECT_VEC_EQ(Eval(0, line, -0.5 * tol, 0)[0], Eval(0, line, 0.0, 0)[0]);
    int status = 0;
    const auto refused = Eval(0, line, -2 * tol, 1, &status);
    EXPECT_EQ(status, GDX_PARMOUTOFRANGE);
    EXPECT_EQ(refused[0].x, 1e300); // nothing written
    EXPECT_EQ(refused[1].x, 1e300);
    // Values of the knot domain outside the bounds are accepted.
    EXPECT_NEAR(Eval(0, line, 0.9, 0)[0].x, 0.9, 1e-15);
    // Snapping onto the domain end.
    EXPECT_VEC_EQ(Eval(GDX_SNAP_TO_ENDS, line, 1.0 - 0.5 * tol, 0)[0], Eval(0, line, 1.0, 0)[0]);
    // Without the snap flag a parameter inside the domain is used as it is, however near the end,
    // so x differs from its value at 1.
    EXPECT_NE(Eval(0, line, 1.0 - 0.5 * tol, 0)[0].x, Eval(0, line, 1.0, 0)[0].x);
    // Normalised parameters run over the bounds, their ends exactly.
    EXPECT_VEC_EQ(Eval(GDX_NORMALISED, line, 1e-17, 0)[0], Eval(0, line, 1e-3, 0)[0]);
    EXPECT_VEC_EQ(Eval(GDX_NORMALISED, line, 1.0 - 1e-16, 0)[0], Eval(0, line, 0.7, 0)[0]);
    // The middle of the bounds: 0.001 + 0.5 * 0.699 = 0.3505, which is also x since x = t on this
    // line.
    EXPECT_NEAR(Eval(GDX_NORMALISED, line, 0.5, 0)[0].x, 1e-3 + 0.5 * 0.699, 1e-15);
}

TEST_F(NurbEval, HigherEntriesOfACubicAreZero)
{
    Lcg rng(3);
    const db_ptr cubic = Nurb(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, RandomPoints(rng, 5, false), false);
    const auto e = Eval(0, cubic, 0.3, 6);
    // The third derivative of a cubic is constant on each span and not zero here, so the zeros
    // that follow begin exactly one order above the degree.
    EXPECT_GT(Norm(e[3]), 0.0);
    for (int k = 4; k <= 6; ++k)
        EXPECT_VEC_EQ(e[k], (Vec3{0, 0, 0}));
}

TEST_F(NurbEval, RefusedRecordsAndRequests)
{
    Lcg rng(11);
    const db_ptr quad = Nurb(2, {0, 0, 0, 1, 1, 1}, RandomPoints(rng, 3, true), true);
    int status = 0;
    // A negative derivative count.
    Eval(0, quad, 0.5, -1, &status);
    EXPECT_EQ(status, GDX_BADDATA);
    // More derivatives than the rational tables hold: refused, nothing written.
    auto e = Eval(0, quad, 0.5, GDX_MAX_RATIONAL_DERIVS + 1, &status);
    EXPECT_EQ(status, GDX_BADDATA);
    for (const Vec3 &v : e)
        EXPECT_EQ(v.x, 1e300);
    // The most they hold.
    e = Eval(0, quad, 0.5, GDX_MAX_RATIONAL_DERIVS, &status);
    EXPECT_EQ(status, 0);
    // The largest count allowed has to fill the last entry with a usable number, not merely be
    // accepted.
    EXPECT_TRUE(std::isfinite(e[GDX_MAX_RATIONAL_DERIVS].x));

    // Degree 31 would overflow the basis tables.
    std::vector<double> U(32, 0.0);
    // Together 32 zeros and 32 ones: a single span of degree 31 with 32 control points, so the
    // counts agree and the degree is the reason for the refusal.
    U.insert(U.end(), 32, 1.0);
    const db_ptr high = Nurb(31, U, RandomPoints(rng, 32, false), false);
    mpm_DiscardPending(0);
    Eval(0, high, 0.5, 1, &status);
    EXPECT_EQ(status, GDX_MAXDEGEXCEEDED);
    EXPECT_EQ(LastSeverity(), MPM_ERROR);

    // Degree 30 is the most: a Bezier curve of degree 30 is exact at its ends.
    std::vector<double> U30(31, 0.0);
    // One degree less, on a single span. At t = 1 such a curve passes through its last control
    // point, which gives an expected value without a reference evaluation.
    U30.insert(U30.end(), 31, 1.0);
    std::vector<Hom> P30 = RandomPoints(rng, 31, false);
    const db_ptr top = Nurb(30, U30, P30, false);
    EXPECT_VEC_NEAR(Eval(0, top, 1.0, 2)[0], (Vec3{P30[30].wx, P30[30].wy, P30[30].wz}), 1e-12);

    // A knot count that does not match the points.
    auto *rec = NewRecord<gdx_nurb_curve>(GDX_NURB_CURVE);
    // Five knots, while two control points of degree 1 call for 2 + 1 + 1 = 4. The other fields
    // are consistent with the two points of four coordinates each.
    const double knots[] = {0, 0, 1, 1, 1};
    const double pts[] = {0, 0, 0, 1, 1, 0, 0, 1};
    rec->degree = 1;
    rec->order = 2;
    rec->num_of_knots = 5;
    rec->num_of_ctrl_pts = 2;
    Copy(rec, &rec->knots, knots, 5);
    Copy(rec, &rec->ctrl_pts, pts, 8);
    // Sets the upper bound to 1, so that 0.5 is an ordinary parameter and the refusal is due to
    // the knot count.
    rec->bounds[1] = 1.0;
    const db_ptr bad = Store(rec);
    Eval(0, bad, 0.5, 0, &status);
    EXPECT_EQ(status, GDX_BADDATA);
}

TEST(RationalQuotient, InPlaceMatchesTheClosedFormOfACircle)
{
    // A(t) = (1 - t^2, 2t, 0), w(t) = 1 + t^2: the unit circle (cos, sin) of 2 atan t.
    const double t = 0.4;
    // Row k holds the k-th derivative of A: (1 - t^2, 2t), (-2t, 2), (-2, 0) and zero. The 7 in
    // every z is a filler that must not reach the result.
    double A[4][3] = {{1 - t * t, 2 * t, 7}, {-2 * t, 2, 7}, {-2, 0, 7}, {0, 0, 7}};
    const double w[4] = {1 + t * t, 2 * t, 2, 0};
    // The output is written over the input rows. This works because the quotient of order k needs
    // the original row k and the finished quotients of lower order, which by then stand in the
    // rows above it.
    ASSERT_EQ(gdx__RationalDerivs(&A[0][0], w, 3, 1, A), 0);
    const double th = 2 * std::atan(t);
    // First and second derivative of the angle 2 atan t. The expected rows follow by the chain
    // rule, for example x'' = -cos(th) * th'^2 - sin(th) * th''.
    const double dth = 2 / (1 + t * t);
    const double ddth = -4 * t / ((1 + t * t) * (1 + t * t));
    EXPECT_NEAR(A[0][0], std::cos(th), 1e-15);
    EXPECT_NEAR(A[0][1], std::sin(th), 1e-15);
    EXPECT_NEAR(A[1][0], -std::sin(th) * dth, 1e-14);
    EXPECT_NEAR(A[1][1], std::cos(th) * dth, 1e-14);
    EXPECT_NEAR(A[2][0], -std::cos(th) * dth * dth - std::sin(th) * ddth, 1e-14);
    EXPECT_NEAR(A[2][1], -std::sin(th) * dth * dth + std::cos(th) * ddth, 1e-14);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(A[k][2], 0.0); // the xy flag clears z
}

} // namespace
