// Tests of the evaluation kernels: the record evaluators and the per-span evaluators
// against a reference built from gdx__DersBasisFuns (the general-degree basis with its
// own recursion tests) and the Leibniz quotient rule, at random parameters on random
// knot vectors with repeated knots, degrees 1 to 7, rational and not; the span memo
// against the definition of a span; and the evaluators' refusals.
#include <cmath>

#include "bsp_test_support.h"

namespace {

using namespace bsp_test;

// The relative accuracy the kernels must keep: differences are measured against the
// size of the sum that gives the entry (sum of |N^(k)| |P|), never against the entry
// itself, which may be 0.
constexpr double kRel = 1e-13;

// Binomial coefficient.
double Binom(int n, int k)
{
    // Multiplying before dividing keeps c an integer: after step i it is the binomial of n - k + i
    // over i. Binom(4, 2) runs 1 * 3 / 1 = 3, then 3 * 4 / 2 = 6; k = 0 gives 1.
    double c = 1.0;
    for (int i = 1; i <= k; ++i)
        c = c * (n - k + i) / i;
    return c;
}

// Reference derivatives 0 ... n (n <= 3) of a curve at t on the span a scan picks, with
// the size of each entry's sum.
struct CurveRef {
    // Cartesian values, already divided by the weight. Rows above the n asked for stay 0.
    double d[4][3];
    double size[4];
};

// Side 1 takes the span to the right of a knot, -1 the one to the left, to match GDX_LEFT_U in the
// calls under test. n must not exceed 3, since the local arrays have four rows.
CurveRef ReferenceCurve(const gdx_nurb_curve *c, double t, int n, int side)
{
    const std::vector<double> U = Knots(c);
    const int p = c->degree;
    const int k = BruteSpan(U, p, t, side);
    // Row d holds the d-th derivatives of the p + 1 functions that are nonzero on span k. With p =
    // 3, the second derivative of function 1 stands at 2 * 4 + 1 = 9.
    std::vector<double> ders(static_cast<std::size_t>((n + 1) * (p + 1)));
    EXPECT_EQ(gdx__DersBasisFuns(U.data(), k, p, t, n, ders.data()), 0);
    // Derivatives of the homogeneous curve (wx, wy, wz, w); the quotient rule below turns them
    // into those of the curve itself.
    double A[4][4] = {};
    double mag[4] = {};
    for (int d = 0; d <= n; ++d)
        for (int r = 0; r <= p; ++r) {
            const double N = ders[static_cast<std::size_t>(d * (p + 1) + r)];
            // The functions of span k belong to control points k - p ... k, at four doubles each:
            // p = 3 and k = 5 use points 2 to 5.
            const double *P = c->ctrl_pts + 4 * (k - p + r);
            for (int e = 0; e < 4; ++e)
                A[d][e] += N * (e < 3 || c->rational ? P[e] : 0.0);
            // The largest of the four coordinates stands for the whole point, so one size serves
            // x, y and z, and a coordinate whose terms cancel to 0 still gets a usable tolerance.
            mag[d] += std::fabs(N) * std::max({std::fabs(P[0]), std::fabs(P[1]), std::fabs(P[2]), std::fabs(P[3])});
        }
    CurveRef out{};
    // Without weights the divisor is 1 and the quotient rule drops out.
    const double w0 = c->rational ? A[0][3] : 1.0;
    for (int d = 0; d <= n; ++d) {
        double size = mag[d];
        for (int e = 0; e < 3; ++e) {
            // Differentiating A = w C d times and solving for C^(d) gives (A^(d) - sum of Binom(d,
            // i) w^(i) C^(d-i)) / w. For d = 2 that is (A2 - 2 w1 C1 - w2 C0) / w0. It reads the
            // lower derivatives, so d has to run upwards.
            double v = A[d][e];
            if (c->rational)
                for (int i = 1; i <= d; ++i)
                    v -= Binom(d, i) * A[i][3] * out.d[d - i][e];
            out.d[d][e] = v / w0;
        }
        // The same recursion with absolute values and plus signs: the size carries the rounding of
        // the lower derivatives along and cannot shrink by cancellation.
        if (c->rational)
            for (int i = 1; i <= d; ++i)
                size += Binom(d, i) * std::fabs(A[i][3]) * out.size[d - i];
        out.size[d] = size / std::fabs(w0);
    }
    return out;
}

// Reference partials (i, j), i + j <= order <= 2, of a surface, with their sizes.
struct SurfRef {
    // Only entries with i + j <= order are filled; the others stay 0.
    double d[3][3][3]; // [i][j][coordinate]
    double size[3][3];
};

// The surface counterpart of ReferenceCurve, with a side of its own for each direction, because a
// parameter pair may lie on a knot in u, in v or in both.
SurfRef ReferenceSurf(const gdx_nurb_surf *s, double u, double v, int order, int uside, int vside)
{
    const std::vector<double> U(s->u_knots, s->u_knots + s->num_of_u_knots);
    const std::vector<double> V(s->v_knots, s->v_knots + s->num_of_v_knots);
    const int p = s->u_degree;
    const int q = s->v_degree;
    const int ku = BruteSpan(U, p, u, uside);
    const int kv = BruteSpan(V, q, v, vside);
    std::vector<double> Nu(static_cast<std::size_t>((order + 1) * (p + 1)));
    std::vector<double> Nv(static_cast<std::size_t>((order + 1) * (q + 1)));
    EXPECT_EQ(gdx__DersBasisFuns(U.data(), ku, p, u, order, Nu.data()), 0);
    EXPECT_EQ(gdx__DersBasisFuns(V.data(), kv, q, v, order, Nv.data()), 0);
    double A[3][3][4] = {};
    double mag[3][3] = {};
    for (int i = 0; i <= order; ++i)
        for (int j = 0; i + j <= order; ++j)
            for (int sv = 0; sv <= q; ++sv)
                for (int r = 0; r <= p; ++r) {
                    // A mixed partial of the tensor product is the i-th derivative in u times the
                    // j-th derivative in v.
                    const double N = Nu[static_cast<std::size_t>(i * (p + 1) + r)] *
                                     Nv[static_cast<std::size_t>(j * (q + 1) + sv)];
                    // ctrl_pts holds one pointer per row of constant v index, and u runs inside
                    // the row. The v index therefore picks the pointer and the u index the offset
                    // of four doubles.
                    const double *P = s->ctrl_pts[kv - q + sv] + 4 * (ku - p + r);
                    for (int e = 0; e < 4; ++e)
                        A[i][j][e] += N * P[e];
                    mag[i][j] += std::fabs(N) *
                                 std::max({std::fabs(P[0]), std::fabs(P[1]), std::fabs(P[2]), std::fabs(P[3])});
                }
    SurfRef out{};
    const double w0 = s->rational ? A[0][0][3] : 1.0;
    for (int i = 0; i <= order; ++i)
        for (int j = 0; i + j <= order; ++j) {
            double size = mag[i][j];
            for (int e = 0; e < 3; ++e) {
                // The quotient rule in two variables. The term a = b = 0 is the unknown itself and
                // is left out. For (1, 1) it gives (A11 - w01 S10 - w10 S01 - w11 S00) / w. Each
                // entry read has a smaller i, or the same i and a smaller j, so this loop order
                // has already filled it.
                double x = A[i][j][e];
                if (s->rational)
                    for (int a = 0; a <= i; ++a)
                        for (int b = 0; b <= j; ++b)
                            if (a + b > 0)
                                x -= Binom(i, a) * Binom(j, b) * A[a][b][3] * out.d[i - a][j - b][e];
                out.d[i][j][e] = x / w0;
            }
            // The size follows the same terms with absolute values, as for curves.
            if (s->rational)
                for (int a = 0; a <= i; ++a)
                    for (int b = 0; b <= j; ++b)
                        if (a + b > 0)
                            size += Binom(i, a) * Binom(j, b) * std::fabs(A[a][b][3]) * out.size[i - a][j - b];
            out.size[i][j] = size / std::fabs(w0);
        }
    return out;
}

// Parameters on [0, 1]: random ones, every knot and the ends; sorted when coherent.
std::vector<double> Parameters(std::mt19937 &rng, const double *U, int K, int count, bool coherent)
{
    // The random values fall inside spans; the knots added below are where the left and right
    // spans differ.
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> t;
    for (int i = 0; i < count; ++i)
        t.push_back(unit(rng));
    // A knot of multiplicity m is added m times, so sorted lists also repeat the same query. Knots
    // outside [0, 1] are left out.
    for (int i = 0; i < K; ++i)
        if (U[i] >= 0.0 && U[i] <= 1.0)
            t.push_back(U[i]);
    // Sorted parameters stay in one span or move on to a later one, while shuffled ones jump back
    // and forth. An evaluator that keeps data of its last span has to be right under both.
    if (coherent)
        std::sort(t.begin(), t.end());
    else
        std::shuffle(t.begin(), t.end(), rng);
    return t;
}

class Kernels : public Started {};

TEST_F(Kernels, CurvesAgreeWithTheReferenceAtEveryDegree)
{
    // The fixed seed repeats the same generator sequence on each run, so a failure can be
    // reproduced.
    std::mt19937 rng(2024);
    for (int p = 1; p <= 7; ++p)
        for (int rational = 0; rational <= 1; ++rational)
            for (int clamped = 0; clamped <= 1; ++clamped) {
                // n is the last control point index, not the count: degree 7 gives n = 19 and 20
                // points.
                const int n = p + 12;
                const std::vector<double> knots = RandomKnots(rng, p, n, clamped != 0);
                gdx_nurb_curve *c = MakeCurve(p, knots, RandomPoints(rng, n + 1),
                                              rational ? RandomWeights(rng, n + 1) : std::vector<double>{},
                                              rational != 0);
                // Planar handling is tried on the rational quadratics only. For them the expected
                // z is 0, whatever the reference computes from the control points.
                c->xy_planar = (p == 2 && rational) ? 1 : 0;
                gdx_NurbCurveEval ev;
                // One evaluator serves all the queries on this curve, so what it keeps from one
                // query is still there at the next, across changes of span, side and derivative
                // count.
                ASSERT_EQ(gdx__InitNurbCurveEval(c, &ev), 0);
                const int K = c->num_of_knots;
                for (bool coherent : {false, true})
                    for (double t : Parameters(rng, c->knots, K, 300, coherent))
                        for (int flags : {0, GDX_LEFT_U}) {
                            // The derivative count varies with t, without another random draw: t =
                            // 0.3134 gives 313 % 4 = 1.
                            const int nd = static_cast<int>(t * 1000) % 4; // 0 ... 3 derivatives
                            const CurveRef ref = ReferenceCurve(c, t, nd, flags ? -1 : 1);
                            double rec_out[4][3];
                            double ev_out[4][3];
                            double point[3];
                            ASSERT_EQ(gdx__EvalNurbCurve(flags, c, t, nd, rec_out), 0);
                            ASSERT_EQ(gdx__NurbCurveEvalDerivs(&ev, flags, t, nd, ev_out), 0);
                            ASSERT_EQ(gdx__NurbCurveEvalPoint(&ev, flags, t, point), 0);
                            for (int d = 0; d <= nd; ++d)
                                for (int e = 0; e < 3; ++e) {
                                    const double want = (c->xy_planar && e == 2) ? 0.0 : ref.d[d][e];
                                    // An absolute tolerance scaled by the size of the sum; one
                                    // relative to the value would fail wherever a derivative
                                    // passes through 0.
                                    const double tol = kRel * ref.size[d];
                                    ASSERT_NEAR(rec_out[d][e], want, tol)
                                        << "record p " << p << " rational " << rational << " t " << t << " d " << d;
                                    ASSERT_NEAR(ev_out[d][e], want, tol)
                                        << "evaluator p " << p << " rational " << rational << " t " << t << " d " << d;
                                }
                            // The point-only path is held against entry 0 of the derivative path,
                            // which was matched to the reference just above.
                            for (int e = 0; e < 3; ++e)
                                ASSERT_NEAR(point[e], ev_out[0][e], kRel * ref.size[0]);
                        }
                mda_FreeMem(0, c);
            }
}

TEST_F(Kernels, SurfacesAgreeWithTheReferenceAtEveryDegree)
{
    struct Case {
        int p, q;
    };
    // Equal and unequal degrees, with the higher one in either direction.
    const Case cases[] = {{1, 1}, {2, 2}, {3, 3}, {1, 3}, {3, 2}, {4, 4}, {5, 2}, {6, 6}, {7, 7}, {7, 1}};
    std::mt19937 rng(99);
    for (const Case &cs : cases)
        for (int rational = 0; rational <= 1; ++rational) {
            // Last indices again, not counts. They differ in each case listed, so the net is never
            // square.
            const int nu = cs.p + 6;
            const int nv = cs.q + 5;
            const std::vector<double> uk = RandomKnots(rng, cs.p, nu, true);
            // The v direction is clamped for the non-rational surfaces only; u is clamped in both
            // runs.
            const std::vector<double> vk = RandomKnots(rng, cs.q, nv, rational == 0);
            std::uniform_real_distribution<double> coord(-1.0, 1.0);
            std::uniform_real_distribution<double> weight(0.5, 2.0);
            std::vector<std::vector<Point4>> net(static_cast<std::size_t>(nv + 1),
                                                 std::vector<Point4>(static_cast<std::size_t>(nu + 1)));
            for (auto &row : net)
                for (Point4 &pt : row) {
                    const double w = rational ? weight(rng) : 1.0;
                    // Control points are stored multiplied by their weight. Weights between 0.5
                    // and 2 keep the denominator at 0.5 or more, since it is an average of them
                    // with non-negative factors.
                    pt = {{w * coord(rng), w * coord(rng), w * coord(rng), w}};
                }
            gdx_nurb_surf *s = MakeSurf(cs.p, cs.q, uk, vk, net, rational != 0);
            gdx_NurbSurfEval ev;
            ASSERT_EQ(gdx__InitNurbSurfEval(s, &ev), 0);
            for (bool coherent : {false, true}) {
                // Coherent: row by row, u running fastest along each v.
                const std::vector<double> us = Parameters(rng, s->u_knots, s->num_of_u_knots, 20, coherent);
                const std::vector<double> vs = Parameters(rng, s->v_knots, s->num_of_v_knots, 6, coherent);
                for (double v : vs)
                    for (double u : us)
                        for (int flags : {0, GDX_LEFT_U | GDX_LEFT_V}) {
                            // As for curves, the order comes from the parameters: u = 0.25 and v =
                            // 0.52 give 770 % 3 = 2.
                            const int order = static_cast<int>((u + v) * 1000) % 3; // 0 ... 2
                            const SurfRef ref = ReferenceSurf(s, u, v, order, flags ? -1 : 1, flags ? -1 : 1);
                            static double rec_out[2 * GDX_SURF_STRIDE + 3][3];
                            static double ev_out[2 * GDX_SURF_STRIDE + 3][3];
                            double point[3];
                            // The argument orders differ: the record evaluator takes the two
                            // orders before u and v, the evaluator takes a single order after
                            // them.
                            ASSERT_EQ(gdx__EvalNurbSurf(flags, s, order, order, u, v, rec_out), 0);
                            ASSERT_EQ(gdx__NurbSurfEvalDerivs(&ev, flags, u, v, order, ev_out), 0);
                            ASSERT_EQ(gdx__NurbSurfEvalPoint(&ev, flags, u, v, point), 0);
                            for (int i = 0; i <= order; ++i)
                                for (int j = 0; i + j <= order; ++j)
                                    for (int e = 0; e < 3; ++e) {
                                        const double tol = kRel * ref.size[i][j];
                                        // Both outputs are laid out by gdx_SurfIndex, whereas the
                                        // reference is indexed directly by i and j.
                                        const int at = gdx_SurfIndex(i, j);
                                        ASSERT_NEAR(rec_out[at][e], ref.d[i][j][e], tol)
                                            << "record " << cs.p << "x" << cs.q << " rational " << rational << " ("
                                            << u << ", " << v << ") entry " << i << "," << j;
                                        ASSERT_NEAR(ev_out[at][e], ref.d[i][j][e], tol)
                                            << "evaluator " << cs.p << "x" << cs.q << " rational " << rational
                                            << " (" << u << ", " << v << ") entry " << i << "," << j;
                                    }
                            for (int e = 0; e < 3; ++e)
                                ASSERT_NEAR(point[e], ref.d[0][0][e], kRel * ref.size[0][0]);
                        }
            }
            mda_FreeMem(0, s);
        }
}

TEST_F(Kernels, PointOfTheRecordPathMatchesDeBoor)
{
    // The point-only paths against de Boor's algorithm, an algorithm of their own.
    std::mt19937 rng(7);
    for (int p = 1; p <= 7; ++p) {
        const int n = p + 9;
        // Even degrees get clamped knot vectors, odd degrees unclamped ones.
        const std::vector<double> knots = RandomKnots(rng, p, n, p % 2 == 0);
        gdx_nurb_curve *c = MakeCurve(p, knots, RandomPoints(rng, n + 1), RandomWeights(rng, n + 1), true);
        for (double t : Parameters(rng, c->knots, c->num_of_knots, 200, false)) {
            double out[1][3];
            ASSERT_EQ(gdx__EvalNurbCurve(0, c, t, 0, out), 0);
            const std::array<double, 3> want = CurvePoint(c, t);
            // A fixed bound of 8e-13 on the distance, as CurvePoint gives no size to scale by.
            ASSERT_LT(Distance({out[0][0], out[0][1], out[0][2]}, want), 1e-13 * 8) << "p " << p << " t " << t;
        }
        mda_FreeMem(0, c);
    }
}

TEST(SpanMemo, EveryQueryGivesTheSpanOfTheDefinition)
{
    // One knot vector per case, queried in coherent runs, jumps and alternation with a
    // second vector; then changed in place (same address) and shortened, so that the
    // remembered span is stale or beyond the new vector.
    std::vector<double> A = {0, 0, 0, 0, 0.1, 0.2, 0.2, 0.2, 0.5, 0.7, 0.7, 0.9, 1, 1, 1, 1};
    std::vector<double> B = {0, 0, 0, 1, 2, 2, 3, 4, 4, 4};
    std::vector<double> L; // a long vector, bisected
    for (int i = 0; i < 4; ++i)
        L.push_back(0.0);
    // Interior knot i / 150 lands at index i + 3, so the value doubled below is L[60] = 57 / 150 =
    // 0.38. The finished vector has 158 knots.
    for (int i = 1; i < 150; ++i)
        L.push_back(i / 150.0);
    L.insert(L.begin() + 60, L[60]); // a double knot
    for (int i = 0; i < 4; ++i)
        L.push_back(1.0);

    struct Query {
        std::vector<double> *U;
        int order;
    };
    std::mt19937 rng(5);
    // The range reaches past both ends of A and L, so parameters outside the knots are queried
    // too.
    std::uniform_real_distribution<double> unit(-0.2, 1.2);
    auto check = [&](std::vector<double> &U, int order, double t, int K) {
        // The reference sees only the first K knots, as the search does when it is told a K below
        // the vector's real length.
        const std::vector<double> head(U.begin(), U.begin() + K);
        for (int flags : {0, GDX_LEFT_U}) {
            const int want = BruteSpan(head, order - 1, t, flags ? -1 : 1);
            // The same query is made twice in a row: the first call may meet a memo left by
            // another query, the second meets the one just left by an identical call.
            ASSERT_EQ(gdx__FindKnotSpan(flags, U.data(), K, order, t), want) << "t " << t << " K " << K;
            ASSERT_EQ(gdx__FindKnotSpan(flags, U.data(), K, order, t), want) << "again, t " << t;
        }
    };
    const Query queries[] = {{&A, 4}, {&B, 3}, {&L, 4}};
    for (int round = 0; round < 200; ++round) {
        // Each round moves on to the next vector, so the first query of a round follows one on
        // different knots.
        const Query &qa = queries[round % 3];
        const int K = static_cast<int>(qa.U->size());
        const double t = unit(rng);
        check(*qa.U, qa.order, t, K);
        check(*qa.U, qa.order, std::nextafter(t, 2.0), K); // the same span, mostly
        // A comes up in rounds 0, 3, 6 and so on. As 3 and 16 share no factor, its 16 knots are
        // all queried in turn.
        check(*qa.U, qa.order, (*qa.U)[static_cast<std::size_t>(round) % K], K); // a knot
    }
    // Stale memo: a span was remembered near the end of A; A is changed in place and
    // then searched with fewer knots and a lower order.
    check(A, 4, 0.95, 16);
    // Squaring keeps the order and the end knots 0 and 1 but moves the rest. 0.95 stays in span
    // 11, now [0.81, 1), while 0.5 goes from span 8, [0.5, 0.7), to span 10, [0.49, 0.81).
    for (double &x : A)
        x = x * x;
    check(A, 4, 0.95, 16);
    check(A, 4, 0.5, 16);
    // Only indices 0 to 9 exist for this call, while the query before it was answered with span
    // 10.
    check(A, 2, 0.95, 10);
    check(A, 1, 0.3, 8);
}

TEST_F(Kernels, EvaluatorsRefuseAsTheRecordEvaluators)
{
    gdx_nurb_curve *c = MakeCurve(2, {0, 0, 0, 0.5, 1, 1, 1}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}, {}, false);
    gdx_NurbCurveEval ev;
    EXPECT_EQ(gdx__InitNurbCurveEval(nullptr, &ev), GDX_BADDATA);
    EXPECT_EQ(gdx__InitNurbCurveEval(c, nullptr), GDX_BADDATA);
    // Degree 31 does not fit the 7 knots either, so the status expected here also fixes that the
    // degree limit is reported ahead of the count mismatch.
    c->degree = 31;
    EXPECT_EQ(gdx__InitNurbCurveEval(c, &ev), GDX_MAXDEGEXCEEDED);
    c->degree = 2;
    // Four points of degree 2 need 4 + 2 + 1 = 7 knots; 6 breaks that rule.
    c->num_of_knots = 6;
    EXPECT_EQ(gdx__InitNurbCurveEval(c, &ev), GDX_BADDATA);
    double out[3][3];
    EXPECT_EQ(gdx__NurbCurveEvalDerivs(&ev, 0, 0.5, 0, out), GDX_BADDATA) << "a refused evaluator stays refused";
    c->num_of_knots = 7;
    // Initialising again from the restored record makes the same evaluator usable once more.
    ASSERT_EQ(gdx__InitNurbCurveEval(c, &ev), 0);

    struct CurveCase {
        const char *what;
        int flags;
        double t;
        int n;
        int status;
    };
    // Each row runs through both evaluators, which must return the listed status. The two rows
    // past the end show the limit: 1.1 is refused, 1 + 1e-12 is accepted.
    const CurveCase curve_cases[] = {
        {"below the range", 0, -0.1, 0, GDX_PARMOUTOFRANGE},
        {"above the range", 0, 1.1, 1, GDX_PARMOUTOFRANGE},
        {"not a number", 0, std::nan(""), 0, GDX_PARMOUTOFRANGE},
        {"normalised above 1", GDX_NORMALISED, 1.5, 0, GDX_PARMOUTOFRANGE},
        {"negative order", 0, 0.5, -1, GDX_BADDATA},
        {"just outside, set onto the end", 0, 1.0 + 1e-12, 2, 0},
        {"normalised", GDX_NORMALISED, 0.25, 2, 0},
        {"snapped", GDX_SNAP_TO_ENDS, 1e-13, 1, 0},
    };
    for (const CurveCase &cc : curve_cases) {
        double a[3][3] = {};
        double b[3][3] = {};
        const int want = gdx__EvalNurbCurve(cc.flags, c, cc.t, cc.n, a);
        EXPECT_EQ(want, cc.status) << cc.what;
        EXPECT_EQ(gdx__NurbCurveEvalDerivs(&ev, cc.flags, cc.t, cc.n, b), cc.status) << cc.what;
        // Outputs are compared only after success; a refused call is judged by its status alone.
        for (int k = 0; k <= cc.n && cc.status == 0; ++k)
            for (int e = 0; e < 3; ++e)
                EXPECT_NEAR(a[k][e], b[k][e], 1e-14) << cc.what;
    }
    EXPECT_EQ(gdx__NurbCurveEvalDerivs(&ev, 0, 0.5, 0, nullptr), GDX_BADDATA);
    EXPECT_EQ(gdx__NurbCurveEvalPoint(&ev, 0, 0.5, nullptr), GDX_BADDATA);
    c->rational = 1;
    // Forty rows are more than the 32 that orders 0 to 31 would fill.
    static double many[40][3];
    EXPECT_EQ(gdx__NurbCurveEvalDerivs(&ev, 0, 0.5, 31, many), GDX_BADDATA) << "rational, 31 derivatives";
    mda_FreeMem(0, c);

    std::vector<std::vector<Point4>> net(3, std::vector<Point4>(3));
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            net[j][i] = {{double(i), double(j), double(i * j), 1.0}};
    // u has 3 + 1 + 1 = 5 knots and v has 3 + 2 + 1 = 6. Because v runs to 2, a normalised v and a
    // plain one name different points, so the normalised case would show one evaluator ignoring
    // the flag.
    gdx_nurb_surf *s = MakeSurf(1, 2, {0, 0, 0.5, 1, 1}, {0, 0, 0, 2, 2, 2}, net, false);
    gdx_NurbSurfEval sev;
    EXPECT_EQ(gdx__InitNurbSurfEval(nullptr, &sev), GDX_BADDATA);
    // The u degree stays valid, so the refusal has to come from a check of v.
    s->v_degree = 31;
    EXPECT_EQ(gdx__InitNurbSurfEval(s, &sev), GDX_MAXDEGEXCEEDED);
    s->v_degree = 2;
    ASSERT_EQ(gdx__InitNurbSurfEval(s, &sev), 0);
    struct SurfCase {
        const char *what;
        int flags;
        double u, v;
        int order;
        int status;
    };
    // The range cases move one parameter out while the other stays valid. In the last row u = 0.5
    // is the interior knot, where GDX_LEFT_U decides the span.
    const SurfCase surf_cases[] = {
        {"u outside", 0, 1.5, 1.0, 0, GDX_PARMOUTOFRANGE},
        {"v outside", 0, 0.5, -1.0, 1, GDX_PARMOUTOFRANGE},
        {"order 31", 0, 0.5, 1.0, 31, GDX_BADDATA},
        {"order -1", 0, 0.5, 1.0, -1, GDX_BADDATA},
        {"normalised", GDX_NORMALISED, 0.3, 0.9, 1, 0},
        {"second order", GDX_LEFT_U, 0.5, 1.0, 2, 0},
    };
    for (const SurfCase &sc : surf_cases) {
        // Static arrays keep the values of earlier cases, which is harmless to the comparison
        // because it reads only entries of a successful call.
        static double a[3 * GDX_SURF_STRIDE][3];
        static double b[3 * GDX_SURF_STRIDE][3];
        EXPECT_EQ(gdx__EvalNurbSurf(sc.flags, s, sc.order, sc.order, sc.u, sc.v, a), sc.status) << sc.what;
        EXPECT_EQ(gdx__NurbSurfEvalDerivs(&sev, sc.flags, sc.u, sc.v, sc.order, b), sc.status) << sc.what;
        for (int i = 0; i <= sc.order && sc.status == 0; ++i)
            for (int j = 0; i + j <= sc.order; ++j)
                for (int e = 0; e < 3; ++e)
                    EXPECT_NEAR(a[gdx_SurfIndex(i, j)][e], b[gdx_SurfIndex(i, j)][e], 1e-14) << sc.what;
    }
    mda_FreeMem(0, s);
}

} // namespace
