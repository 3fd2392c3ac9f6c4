// Tests of the basis functions: partition of unity and non-negativity, derivatives
// against an independent recursion and against central differences, closed forms of low
// degrees and of the Bernstein polynomials, the lower-degree columns of the shared
// triangle, the single basis function against the full set, and refusals that leave the
// output untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "bsp.h"
#include "bsp_test_support.h"
#include "mpm.h"

namespace {

using bsp_test::BruteSpan;
using bsp_test::RandomKnots;
using bsp_test::RefBasisDeriv;

// Runs the basis-function routines on random and hand-made knot vectors and compares them with
// results obtained another way: a recursion, difference quotients, closed forms. Most tests follow
// one path: build a knot vector, take parameters from its domain, find the span of each one, and
// evaluate the p + 1 functions that do not vanish there. Output arrays are row-major with p + 1
// entries per row, where row d holds the derivatives of order d and entry i belongs to function
// span - p + i. The last tests cover refused calls and the extent of what is written.
class Basis : public bsp_test::Started {};

// The parameters tried on a knot vector: random ones, every distinct knot, both ends.
std::vector<double> Params(std::mt19937 &rng, const std::vector<double> &U, int p, int count)
{
    // A vector for functions 0 ... n of degree p has n + p + 2 knots, so n follows from the size:
    // 9 knots of degree 3 give n = 4. The domain is then U[p] to U[n + 1].
    const int n = static_cast<int>(U.size()) - p - 2;
    std::uniform_real_distribution<double> in(U[p], U[n + 1]);
    std::vector<double> ts;
    for (int i = 0; i < count; ++i)
        ts.push_back(in(rng));
    // Knots are hit exactly here, which random values practically never do. A knot of multiplicity
    // m is pushed m times, which only repeats the same check.
    for (int k = p; k <= n + 1; ++k)
        ts.push_back(U[k]);
    return ts;
}

// Both multi-function routines, with nderiv 2 for the first and p + 2 for the second.
struct Sets {
    std::vector<double> fd; // gdx__BasisFunsAndDerivs, 3 rows
    // Orders 0 to p + 2, so the last two rows lie beyond the degree and have to be zero.
    std::vector<double> ders; // gdx__DersBasisFuns, p + 3 rows
};

Sets Evaluate(const std::vector<double> &U, int span, int p, double t)
{
    Sets s;
    // NaN fails every comparison, so an entry that a routine forgets to write cannot pass
    // unnoticed.
    s.fd.assign(3 * static_cast<std::size_t>(p + 1), std::nan(""));
    s.ders.assign(static_cast<std::size_t>(p + 3) * (p + 1), std::nan(""));
    // EXPECT is used because the ASSERT macros return without a value, which does not compile in a
    // function that returns Sets.
    EXPECT_EQ(gdx__BasisFunsAndDerivs(U.data(), span, p, t, 2, s.fd.data()), 0);
    EXPECT_EQ(gdx__DersBasisFuns(U.data(), span, p, t, p + 2, s.ders.data()), 0);
    return s;
}

TEST_F(Basis, PartitionOfUnityNonNegativeAndDerivativeSumsZero)
{
    std::mt19937 rng(101);
    for (int p = 1; p <= 7; ++p) {
        for (int trial = 0; trial < 6; ++trial) {
            const int n = p + 4 + trial * 2;
            const std::vector<double> U = RandomKnots(rng, p, n, trial % 2 == 0);
            for (double t : Params(rng, U, p, 40)) {
                const int span = BruteSpan(U, p, t, 1);
                const Sets s = Evaluate(U, span, p, t);
                // Both outputs share the row layout, so one loop serves them; of ders only the
                // first three rows are looked at here.
                for (const std::vector<double> *out : {&s.fd, &s.ders}) {
                    double sum = 0.0, d1 = 0.0, d2 = 0.0, scale1 = 0.0, scale2 = 0.0;
                    for (int i = 0; i <= p; ++i) {
                        const double v = (*out)[i];
                        EXPECT_GE(v, 0.0) << "p " << p << " t " << t;
                        sum += v;
                        d1 += (*out)[(p + 1) + i];
                        d2 += (*out)[2 * (p + 1) + i];
                        // Derivatives grow as spans shrink, and the rounding error of their sum
                        // grows with the size of the terms. The sums of magnitudes therefore widen
                        // the tolerances below.
                        scale1 += std::fabs((*out)[(p + 1) + i]);
                        scale2 += std::fabs((*out)[2 * (p + 1) + i]);
                    }
                    EXPECT_NEAR(sum, 1.0, 1e-13) << "p " << p << " t " << t;
                    // The functions sum to the constant 1, so their derivatives of each order must
                    // cancel to 0.
                    EXPECT_NEAR(d1, 0.0, 1e-12 * (1.0 + scale1)) << "p " << p << " t " << t;
                    EXPECT_NEAR(d2, 0.0, 1e-12 * (1.0 + scale2)) << "p " << p << " t " << t;
                }
            }
        }
    }
}

TEST_F(Basis, ValuesAndDerivativesMatchTheRecursion)
{
    std::mt19937 rng(202);
    for (int p = 1; p <= 7; ++p) {
        for (int trial = 0; trial < 4; ++trial) {
            const std::vector<double> U = RandomKnots(rng, p, p + 5 + trial, trial % 2 == 1);
            for (double t : Params(rng, U, p, 25)) {
                const int span = BruteSpan(U, p, t, 1);
                const Sets s = Evaluate(U, span, p, t);
                for (int d = 0; d <= p + 2; ++d) {
                    for (int i = 0; i <= p; ++i) {
                        // Entry i belongs to the function with global index span - p + i: with
                        // span 5 and p = 3, entries 0 ... 3 are functions 2 ... 5.
                        const double ref = RefBasisDeriv(U, span, span - p + i, p, d, t);
                        // Absolute for small references and relative for large ones: a reference
                        // of 1000 allows about 1e-7.
                        const double tol = 1e-10 * (1.0 + std::fabs(ref));
                        EXPECT_NEAR(s.ders[d * (p + 1) + i], ref, tol) << "p " << p << " d " << d << " i " << i;
                        if (d <= 2) {
                            EXPECT_NEAR(s.fd[d * (p + 1) + i], ref, tol) << "p " << p << " d " << d << " i " << i;
                        }
                        // A polynomial piece of degree p has no derivative of higher order, so
                        // these rows must be exactly zero, not merely small.
                        if (d > p) {
                            EXPECT_EQ(s.ders[d * (p + 1) + i], 0.0);
                        }
                    }
                }
            }
        }
    }
}

TEST_F(Basis, DerivativesMatchCentralDifferences)
{
    std::mt19937 rng(303);
    for (int p = 1; p <= 7; ++p) {
        const std::vector<double> U = RandomKnots(rng, p, p + 8, true);
        for (int k = p; k < static_cast<int>(U.size()) - p - 1; ++k) {
            // An empty span has no inside to sample, and the routines refuse it with GDX_BADDATA.
            if (!(U[k] < U[k + 1]))
                continue;
            const double len = U[k + 1] - U[k];
            // The step is a fraction of the span length, so t - h and t + h stay inside the span
            // even at 0.2 and 0.8. All three evaluations then use the same polynomial piece.
            const double h = 1e-5 * len;
            for (double f : {0.2, 0.5, 0.8}) {
                const double t = U[k] + f * len;
                std::vector<double> lo(3 * (p + 1)), mid(3 * (p + 1)), hi(3 * (p + 1));
                ASSERT_EQ(gdx__BasisFunsAndDerivs(U.data(), k, p, t - h, 2, lo.data()), 0);
                ASSERT_EQ(gdx__BasisFunsAndDerivs(U.data(), k, p, t, 2, mid.data()), 0);
                ASSERT_EQ(gdx__BasisFunsAndDerivs(U.data(), k, p, t + h, 2, hi.data()), 0);
                std::vector<double> ders(3 * (p + 1));
                ASSERT_EQ(gdx__DersBasisFuns(U.data(), k, p, t, 2, ders.data()), 0);
                for (int i = 0; i <= p; ++i) {
                    const double fd1 = (hi[i] - lo[i]) / (2 * h);
                    // The second derivative is the difference of the first-derivative row, not a
                    // second difference of the values. That would divide by h squared and lose far
                    // more digits.
                    const double fd2 = (hi[p + 1 + i] - lo[p + 1 + i]) / (2 * h);
                    // First derivatives scale with 1 / len and second ones with 1 / len^2, so the
                    // tolerances follow the span: a span of 0.1 allows 1e-5 for the first and 1e-3
                    // for the second.
                    const double scale1 = 1.0 / len;
                    const double scale2 = 1.0 / (len * len);
                    EXPECT_NEAR(mid[p + 1 + i], fd1, 1e-6 * scale1) << "p " << p << " i " << i;
                    EXPECT_NEAR(ders[p + 1 + i], fd1, 1e-6 * scale1) << "p " << p << " i " << i;
                    EXPECT_NEAR(mid[2 * (p + 1) + i], fd2, 1e-5 * scale2) << "p " << p << " i " << i;
                    EXPECT_NEAR(ders[2 * (p + 1) + i], fd2, 1e-5 * scale2) << "p " << p << " i " << i;
                }
            }
        }
    }
}

TEST_F(Basis, ClosedFormsOfLowDegrees)
{
    // Degree 0: one function, its derivatives zero.
    const std::vector<double> U0 = {0.0, 1.0, 2.0};
    // The start value 7 shows that the zeros of the derivative rows are really written.
    double out0[3] = {7, 7, 7};
    ASSERT_EQ(gdx__BasisFunsAndDerivs(U0.data(), 1, 0, 1.5, 2, out0), 0);
    EXPECT_EQ(out0[0], 1.0);
    EXPECT_EQ(out0[1], 0.0);
    EXPECT_EQ(out0[2], 0.0);

    // Degree 1 on [1, 3]: (3 - t)/2, (t - 1)/2, derivatives -1/2 and 1/2, second row zero.
    const std::vector<double> U1 = {0.0, 1.0, 3.0, 4.0};
    double out1[6];
    // At t = 2.5 on [1, 3] the values are (3 - 2.5) / 2 = 0.25 and (2.5 - 1) / 2 = 0.75.
    ASSERT_EQ(gdx__BasisFunsAndDerivs(U1.data(), 1, 1, 2.5, 2, out1), 0);
    const double expect1[6] = {0.25, 0.75, -0.5, 0.5, 0.0, 0.0};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(out1[i], expect1[i]) << i;

    // Degree 2, knots (0, 0, 0, 1, 3, 3, 3), span 3: the second derivatives are
    // 2 / ((U[4] - U[2]) (U[4] - U[3])) = 1/3, 2 / ((U[5] - U[3]) (U[4] - U[3])) = 1/2 and
    // the negated sum -5/6, whatever t.
    const std::vector<double> U2 = {0.0, 0.0, 0.0, 1.0, 3.0, 3.0, 3.0};
    // Both ends of the span [1, 3] are included. At t = 3.0 span 3 is still passed, so the right
    // end is evaluated with the polynomial piece to its left.
    for (double t : {1.0, 1.7, 2.9, 3.0}) {
        double out2[9];
        ASSERT_EQ(gdx__BasisFunsAndDerivs(U2.data(), 3, 2, t, 2, out2), 0);
        // Row 2 starts at index 2 * (p + 1) = 6.
        EXPECT_NEAR(out2[6], 1.0 / 3.0, 1e-15);
        EXPECT_NEAR(out2[7], -5.0 / 6.0, 1e-15);
        EXPECT_NEAR(out2[8], 0.5, 1e-15);
        double ders[9];
        ASSERT_EQ(gdx__DersBasisFuns(U2.data(), 3, 2, t, 2, ders), 0);
        EXPECT_NEAR(ders[6], 1.0 / 3.0, 1e-15);
        EXPECT_NEAR(ders[7], -5.0 / 6.0, 1e-15);
        EXPECT_NEAR(ders[8], 0.5, 1e-15);
    }
}

// On (0 x (p+1), 1 x (p+1)) the basis is Bernstein's: C(p, i) t^i (1 - t)^(p - i), with
// first derivative p (B(i-1, p-1) - B(i, p-1)). Degree 30 is the largest accepted.
TEST_F(Basis, BernsteinPolynomialsUpToDegreeThirty)
{
    auto bernstein = [](int p, int i, double t) {
        // Indices outside 0 ... p count as zero, so the derivative formula below needs no special
        // case for i = 0 and i = p.
        if (i < 0 || i > p)
            return 0.0;
        // lgamma(m + 1) is the logarithm of m!, so the exponential of the differences is the
        // binomial coefficient. At t = 0 and t = 1 the result relies on pow(0, 0) being 1.
        return std::exp(std::lgamma(p + 1.0) - std::lgamma(i + 1.0) - std::lgamma(p - i + 1.0)) * std::pow(t, i) *
               std::pow(1.0 - t, p - i);
    };
    for (int p : {3, 12, 30}) {
        std::vector<double> U(static_cast<std::size_t>(p + 1), 0.0);
        // resize fills only the new places with 1, which leaves p + 1 zeros followed by p + 1
        // ones. The one span that is not empty has index p, and it is passed for every t, t = 1
        // included.
        U.resize(2 * static_cast<std::size_t>(p + 1), 1.0);
        for (double t : {0.0, 0.3, 0.61, 1.0}) {
            std::vector<double> ders(2 * static_cast<std::size_t>(p + 1));
            ASSERT_EQ(gdx__DersBasisFuns(U.data(), p, p, t, 1, ders.data()), 0);
            std::vector<double> fd(2 * static_cast<std::size_t>(p + 1));
            ASSERT_EQ(gdx__BasisFunsAndDerivs(U.data(), p, p, t, 1, fd.data()), 0);
            for (int i = 0; i <= p; ++i) {
                const double b = bernstein(p, i, t);
                const double db = p * (bernstein(p - 1, i - 1, t) - bernstein(p - 1, i, t));
                EXPECT_NEAR(ders[i], b, 1e-12) << "p " << p << " i " << i << " t " << t;
                EXPECT_NEAR(fd[i], b, 1e-12) << "p " << p << " i " << i << " t " << t;
                // The derivatives carry the factor p, up to 30, so their tolerance is looser than
                // that of the values and grows with the result.
                EXPECT_NEAR(ders[p + 1 + i], db, 1e-9 * (1 + std::fabs(db))) << "p " << p << " i " << i;
                EXPECT_NEAR(fd[p + 1 + i], db, 1e-9 * (1 + std::fabs(db))) << "p " << p << " i " << i;
            }
        }
    }
}

// Every column q of the triangle holds the q + 1 functions of degree q that do not
// vanish on the span, and below the diagonal the knot differences of that degree.
TEST_F(Basis, TriangleColumnsAreTheLowerDegreeFunctions)
{
    std::mt19937 rng(505);
    for (int p = 0; p <= 7; ++p) {
        const std::vector<double> U = RandomKnots(rng, p, p + 6, p % 2 == 0);
        for (double t : Params(rng, U, p, 20)) {
            const int span = BruteSpan(U, p, t, 1);
            // The array has the full size for the largest degree whatever p is; only its leading p
            // + 1 rows and columns are compared.
            double ndu[GDX_MAX_DEG + 1][GDX_MAX_DEG + 1];
            gdx__BasisTriangle(U.data(), span, p, t, ndu);
            for (int q = 0; q <= p; ++q) {
                // In column q, row r is function span - q + r of degree q. The last column, q = p,
                // is therefore the full set of degree p.
                for (int r = 0; r <= q; ++r)
                    EXPECT_NEAR(ndu[r][q], bsp_test::RefBasis(U, span, span - q + r, q, t), 1e-13)
                        << "p " << p << " q " << q << " r " << r << " t " << t;
                for (int r = 0; r < q; ++r) {
                    // With q = 2 the differences are U[span + 1] - U[span - 1] for r = 0 and
                    // U[span + 2] - U[span] for r = 1. Each one covers the span itself, so none is
                    // zero as long as the span is not empty.
                    const double diff = U[span + r + 1] - U[span + 1 - q + r];
                    EXPECT_NEAR(ndu[q][r], diff, 1e-15 * (1.0 + std::fabs(diff))) << "p " << p << " q " << q;
                }
            }
        }
    }
}

TEST_F(Basis, OneBasisFunctionEqualsTheEntryOfTheFullSet)
{
    std::mt19937 rng(404);
    for (int p = 1; p <= 7; ++p) {
        for (bool clamped : {true, false}) {
            const std::vector<double> U = RandomKnots(rng, p, p + 6, clamped);
            // The single-function routine takes the index of the last knot, not the number of
            // knots.
            const int last = static_cast<int>(U.size()) - 1;
            const int n = last - p - 1;
            for (double t : Params(rng, U, p, 30)) {
                // At an unclamped domain end the single function is the right-hand one
                // (zero there), unlike the full set of the last span.
                if (t == U[n + 1] && !clamped)
                    continue;
                const int span = BruteSpan(U, p, t, 1);
                std::vector<double> values(static_cast<std::size_t>(p + 1));
                // With nderiv 0 only the row of values is written, so p + 1 entries are enough.
                ASSERT_EQ(gdx__DersBasisFuns(U.data(), span, p, t, 0, values.data()), 0);
                for (int i = 0; i <= n; ++i) {
                    // With span 5 and p = 3, function 4 is entry 4 - 2 = 2 of the full set, and
                    // functions outside 2 ... 5 vanish on the span. Asking for every i also checks
                    // those zeros.
                    const double expect = (i >= span - p && i <= span) ? values[i - (span - p)] : 0.0;
                    EXPECT_NEAR(gdx__OneBasisFunc(p, last, U.data(), i, t), expect, 1e-13)
                        << "p " << p << " i " << i << " t " << t;
                }
            }
        }
    }
}

TEST_F(Basis, OneBasisFunctionAtTheEndsOfAClampedVector)
{
    const std::vector<double> U = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    // At a clamped end the outermost function is exactly 1 and the others exactly 0, so equality
    // is asked for without a tolerance.
    EXPECT_EQ(gdx__OneBasisFunc(3, 8, U.data(), 0, 0.0), 1.0);
    EXPECT_EQ(gdx__OneBasisFunc(3, 8, U.data(), 4, 1.0), 1.0);
    EXPECT_EQ(gdx__OneBasisFunc(3, 8, U.data(), 3, 1.0), 0.0);
    EXPECT_EQ(gdx__OneBasisFunc(3, 8, U.data(), 1, 0.0), 0.0);
    // N(4, 3) on the last span: ((t - 0.5) / 0.5)^3.
    EXPECT_NEAR(gdx__OneBasisFunc(3, 8, U.data(), 4, 0.75), 0.125, 1e-15);
}

// Each refused call issues its code with severity ERROR and leaves the output as it was.
TEST_F(Basis, RefusalsLeaveTheOutputUntouched)
{
    std::vector<double> clamped31(31, 0.0);
    clamped31.resize(62, 1.0); // degree 30
    std::vector<double> clamped32(32, 0.0);
    clamped32.resize(64, 1.0); // degree 31
    // A valid degree 2 vector with functions 0 ... 4. Span 3 is empty because 0.5 is double, and
    // span 4 is [0.5, 1].
    const std::vector<double> U = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
    struct Case {
        const char *name;
        int which; // 0 BasisFunsAndDerivs, 1 DersBasisFuns
        const double *knots;
        int span, degree, nderiv;
        mpm_MsgCode code;
    } cases[] = {
        {"degree 31", 0, clamped32.data(), 31, 31, 1, GDX_MAXDEGEXCEEDED},
        {"degree 31", 1, clamped32.data(), 31, 31, 1, GDX_MAXDEGEXCEEDED},
        {"nderiv 3", 0, U.data(), 4, 2, 3, GDX_BADDATA},
        {"nderiv -1", 0, U.data(), 4, 2, -1, GDX_BADDATA},
        {"nderiv -1", 1, U.data(), 4, 2, -1, GDX_BADDATA},
        {"nderiv 31", 1, U.data(), 4, 2, 31, GDX_BADDATA},
        {"span below degree", 0, U.data(), 1, 2, 1, GDX_BADDATA},
        {"span below degree", 1, U.data(), 1, 2, 1, GDX_BADDATA},
        {"empty span", 0, U.data(), 3, 2, 1, GDX_BADDATA},
        {"empty span", 1, U.data(), 3, 2, 1, GDX_BADDATA},
        {"negative degree", 1, U.data(), 4, -1, 0, GDX_BADDATA},
    };
    for (const Case &c : cases) {
        // Pending messages are dropped before each call, so the code and severity read afterwards
        // belong to this case.
        mpm_DiscardPending(0);
        // 200 entries exceed what any of these calls would fill: degree 31 with one derivative is
        // 64 and degree 2 with 31 derivatives is 96. A routine that wrote before refusing would
        // thus be caught inside the buffer.
        std::vector<double> out(200, 42.0);
        const int rc = c.which == 0 ? gdx__BasisFunsAndDerivs(c.knots, c.span, c.degree, 0.5, c.nderiv, out.data())
                                    : gdx__DersBasisFuns(c.knots, c.span, c.degree, 0.5, c.nderiv, out.data());
        EXPECT_EQ(rc, c.code) << c.name;
        EXPECT_EQ(mpm_LastCode(), c.code) << c.name;
        EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR) << c.name;
        for (double v : out)
            ASSERT_EQ(v, 42.0) << c.name;
    }
    // Degree 30 is accepted.
    std::vector<double> out(31);
    EXPECT_EQ(gdx__DersBasisFuns(clamped31.data(), 30, 30, 0.5, 0, out.data()), 0);

    mpm_DiscardPending(0);
    // This routine returns the function value, not a code, so a refusal gives 0.0 and can be told
    // from a true zero only by the pending message.
    EXPECT_EQ(gdx__OneBasisFunc(31, 63, clamped32.data(), 3, 0.5), 0.0);
    EXPECT_EQ(mpm_LastCode(), GDX_MAXDEGEXCEEDED);
    mpm_DiscardPending(0);
    EXPECT_EQ(gdx__OneBasisFunc(2, 7, U.data(), 5, 0.5), 0.0); // only functions 0 ... 4 exist
    EXPECT_EQ(mpm_LastCode(), GDX_BADDATA);
}

// Only (nderiv + 1)(p + 1) entries are written, whatever nderiv is.
TEST_F(Basis, WritesExactlyTheRequestedRows)
{
    const std::vector<double> U = {0, 0, 0, 0, 0.4, 1, 1, 1, 1};
    for (int nderiv = 0; nderiv <= 6; ++nderiv) {
        // Degree 3 has four entries per row, so nderiv 6 needs 7 * 4 = 28.
        const std::size_t need = static_cast<std::size_t>(nderiv + 1) * 4;
        // Eight entries beyond the needed ones act as a guard; they must still hold -3.0 after the
        // call.
        std::vector<double> out(need + 8, -3.0);
        ASSERT_EQ(gdx__DersBasisFuns(U.data(), 4, 3, 0.7, nderiv, out.data()), 0);
        for (std::size_t i = need; i < out.size(); ++i)
            EXPECT_EQ(out[i], -3.0) << "nderiv " << nderiv;
        // The opposite check: each requested entry was written, including the zero rows above
        // order 3. It works as long as no true value equals -3.0, which matters if the knots or t
        // are changed.
        for (std::size_t i = 0; i < need; ++i)
            EXPECT_NE(out[i], -3.0) << "nderiv " << nderiv << " entry " << i;
        // The other routine accepts at most two derivatives.
        if (nderiv <= 2) {
            std::vector<double> fd(need + 8, -3.0);
            ASSERT_EQ(gdx__BasisFunsAndDerivs(U.data(), 4, 3, 0.7, nderiv, fd.data()), 0);
            for (std::size_t i = need; i < fd.size(); ++i)
                EXPECT_EQ(fd[i], -3.0) << "nderiv " << nderiv;
        }
    }
}

} // namespace
