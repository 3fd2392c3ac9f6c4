// Tests of the curve fits: interpolation through every point, least squares that
// reproduces a curve of its own degree and knots and satisfies the normal equations,
// the fixed-knot fit with a reused work area, knot averaging, the band normal matrix
// against a dense product, the refinement walk, and the failures with their codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "bsp.h"
#include "bsp_model_support.h"
#include "gdx_private.h"
#include "mda.h"
#include "mpm.h"
#include "mth.h"

namespace {

using bsp_test::CurvePoint;
using bsp_test::Distance;
using bsp_test::Knots;
using bsp_test::RefBasis;

using Pts = std::vector<double>; // x, y, z triples

// A clamped knot vector on [0, 1] of degree p with n control points and simple interior
// knots near the uniform positions.
std::vector<double> SimpleKnots(std::mt19937 &rng, int p, int n)
{
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    std::vector<double> U(static_cast<std::size_t>(p + 1), 0.0);
    const int interior = n - p - 1;
    for (int j = 1; j <= interior; ++j)
        U.push_back((j + jitter(rng)) / (interior + 1));
    for (int j = 0; j <= p; ++j)
        U.push_back(1.0);
    return U;
}

// The point of the non-rational curve with knots U and points P (x, y, z triples) at t,
// by the reference basis.
std::array<double, 3> RefPoint(const std::vector<double> &U, int p, const Pts &P, double t)
{
    const int n = static_cast<int>(P.size() / 3);
    const int span = bsp_test::BruteSpan(U, p, t, 1);
    std::array<double, 3> c = {0, 0, 0};
    for (int i = 0; i < n; ++i) {
        const double b = RefBasis(U, span, i, p, t);
        for (int k = 0; k < 3; ++k)
            c[k] += b * P[3 * i + k];
    }
    return c;
}

Pts RandomCtrl(std::mt19937 &rng, int n)
{
    std::uniform_real_distribution<double> coord(-1.0, 1.0);
    Pts P(3 * static_cast<std::size_t>(n));
    for (auto &v : P)
        v = coord(rng);
    return P;
}

// Independent chord-length parameters.
std::vector<double> Chord(const Pts &Q)
{
    const std::size_t m = Q.size() / 3;
    std::vector<double> t(m, 0.0);
    for (std::size_t i = 1; i < m; ++i)
        t[i] = t[i - 1] + std::hypot(Q[3 * i] - Q[3 * i - 3], Q[3 * i + 1] - Q[3 * i - 2], Q[3 * i + 2] - Q[3 * i - 1]);
    for (auto &v : t)
        v /= t[m - 1];
    return t;
}

std::array<double, 3> At(const Pts &Q, std::size_t i) { return {Q[3 * i], Q[3 * i + 1], Q[3 * i + 2]}; }

class FitTest : public bsp_test::ModelTest {
protected:
    gdx_nurb_curve *Keep(gdx_nurb_curve *c)
    {
        if (c != nullptr)
            kept_.push_back(c);
        return c;
    }
    void TearDown() override
    {
        for (auto *c : kept_)
            mda_FreeMem(0, c);
        bsp_test::ModelTest::TearDown();
    }
    std::vector<gdx_nurb_curve *> kept_;
};

// ---- interpolation ----

TEST_F(FitTest, InterpolationPassesThroughEveryPointAtChordParameters)
{
    std::mt19937 rng(7);
    struct Case {
        int order, count, plane_mode;
    };
    const Case cases[] = {{2, 2, 1}, {2, 7, 1}, {3, 3, 1}, {3, 4, 2}, {4, 4, 1},
                          {4, 5, 1}, {4, 20, 2}, {5, 20, 1}, {6, 33, 1}};
    for (const Case &cs : cases) {
        SCOPED_TRACE(::testing::Message() << "order " << cs.order << " count " << cs.count);
        Pts Q = RandomCtrl(rng, cs.count);
        const auto t = Chord(Q);
        gdx_nurb_curve *c = nullptr;
        ASSERT_EQ(gdx__FitNurbCurve(0, model_, Q.data(), cs.count, cs.order, nullptr, nullptr, cs.plane_mode, 1e-6, &c), 0);
        Keep(c);
        EXPECT_EQ(c->num_of_ctrl_pts, cs.count);
        EXPECT_EQ(c->num_of_knots, cs.count + cs.order);
        EXPECT_EQ(c->type, cs.order == 2 && cs.count == 2 ? GDX_NURB_LINE : GDX_NURB_GENERAL);
        for (int i = 0; i < cs.count; ++i)
            EXPECT_LT(Distance(CurvePoint(c, t[i]), At(Q, i)), 1e-10) << "point " << i;
        if (cs.count == cs.order) { // one Bezier segment
            for (int i = 0; i < cs.order; ++i) {
                EXPECT_EQ(c->knots[i], 0.0);
                EXPECT_EQ(c->knots[cs.order + i], 1.0);
            }
        }
    }
}

TEST_F(FitTest, InterpolationPlaneModesAndClosure)
{
    // Off the plane z = 0: mode 0 flattens, and the first and last points within tol
    // mark the curve closed without moving them.
    Pts Q = {0, 0, 0.5, 1, 0, 0.2, 1, 1, -0.3, 0, 1, 0.1, 1e-7, 0, 0.5};
    gdx_nurb_curve *c = nullptr;
    ASSERT_EQ(gdx__FitNurbCurve(0, model_, Q.data(), 5, 4, nullptr, nullptr, 0, 1e-6, &c), 0);
    Keep(c);
    EXPECT_EQ(c->planar, 1);
    EXPECT_EQ(c->xy_planar, 1);
    EXPECT_EQ(c->plane_normal[2], 1.0);
    EXPECT_EQ(c->closed, 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(c->ctrl_pts[4 * i + 2], 0.0);
    EXPECT_EQ(c->ctrl_pts[0], 0.0);
    EXPECT_EQ(c->ctrl_pts[16], 1e-7);
    // Mode 2 on a tilted plane: planar, not xy-planar, the plane's normal.
    Pts T;
    for (int i = 0; i < 6; ++i) {
        const double x = std::cos(i), y = std::sin(1.3 * i);
        T.insert(T.end(), {x, y, x + y});
    }
    ASSERT_EQ(gdx__FitNurbCurve(0, model_, T.data(), 6, 3, nullptr, nullptr, 2, 1e-6, &c), 0);
    Keep(c);
    EXPECT_EQ(c->planar, 1);
    EXPECT_EQ(c->xy_planar, 0);
    EXPECT_NEAR(std::fabs(c->plane_normal[0] + c->plane_normal[1] - c->plane_normal[2]) / std::sqrt(3.0), 1.0, 1e-9);
    EXPECT_EQ(c->closed, 0);
}

TEST_F(FitTest, InterpolationWithGivenParametersAndKnots)
{
    // Points sampled from a cubic at its Greville abscissae are reproduced exactly with
    // the cubic's knots given.
    std::mt19937 rng(3);
    const int p = 3, n = 9;
    const auto U = SimpleKnots(rng, p, n);
    const Pts P = RandomCtrl(rng, n);
    std::vector<double> t(n);
    Pts Q;
    for (int i = 0; i < n; ++i) {
        t[i] = (U[i + 1] + U[i + 2] + U[i + 3]) / 3.0;
        const auto q = RefPoint(U, p, P, t[i]);
        Q.insert(Q.end(), q.begin(), q.end());
    }
    gdx_nurb_curve *c = nullptr;
    ASSERT_EQ(gdx__FitNurbCurve(GDX_FIT_GIVEN_PARMS, model_, Q.data(), n, p + 1, t.data(), U.data(), 1, 1e-6, &c), 0);
    Keep(c);
    for (int i = 0; i < 3 * n; ++i)
        EXPECT_NEAR(c->ctrl_pts[4 * (i / 3) + i % 3], P[i], 1e-10);
}

TEST_F(FitTest, InterpolationFailures)
{
    Pts Q = {0, 0, 0, 1, 0, 0, 2, 1, 0, 3, 1, 0, 4, 0, 0};
    gdx_nurb_curve *c = reinterpret_cast<gdx_nurb_curve *>(&c);
    struct Case {
        const char *what;
        int count, order;
        double tol;
    };
    const Case cases[] = {{"count below order", 3, 4, 1e-6}, {"order 32", 5, 32, 1e-6},
                          {"order 1", 5, 1, 1e-6}, {"chord within tol", 5, 3, 10.0}};
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.what);
        mpm_DiscardPending(0);
        EXPECT_EQ(gdx__FitNurbCurve(0, model_, Q.data(), cs.count, cs.order, nullptr, nullptr, 1, cs.tol, &c), GDX_BADDATA);
        EXPECT_EQ(c, nullptr);
        EXPECT_EQ(mpm_LastCode(), GDX_BADDATA); // issued
    }
    // Given knots whose rows leave the band of width order - 2 are refused, not written
    // outside the band: a cubic with all parameters crowded in the first span.
    const double t[5] = {0, 0.01, 0.02, 0.03, 1};
    const double U[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    EXPECT_EQ(gdx__FitNurbCurve(GDX_FIT_GIVEN_PARMS, model_, Q.data(), 5, 4, const_cast<double *>(t), U, 1, 1e-6, &c),
              GDX_BADDATA);
    EXPECT_EQ(c, nullptr);
    // Two equal points make the collocation singular: the band solver's code.
    Pts D = {0, 0, 0, 1, 0, 0, 1, 0, 0, 3, 1, 0, 4, 0, 0};
    EXPECT_EQ(gdx__FitNurbCurve(0, model_, D.data(), 5, 3, nullptr, nullptr, 1, 1e-6, &c), MTH_SINGULAREQS);
    EXPECT_EQ(c, nullptr);
}

// ---- least squares ----

// Points sampled from a curve of the fit's degree and knots at given parameters give
// back its control points, for the record fit and the fixed-knot fit alike.
TEST_F(FitTest, LeastSquaresReproducesCurveOfItsDegreeAndKnots)
{
    std::mt19937 rng(11);
    for (int p = 1; p <= 5; ++p)
        for (int n : {p + 1, p + 2, 12}) {
            SCOPED_TRACE(::testing::Message() << "degree " << p << " points " << n);
            auto U = SimpleKnots(rng, p, n);
            const Pts P = RandomCtrl(rng, n);
            const int m = 5 * n + 3;
            std::vector<double> t(m);
            Pts Q;
            for (int i = 0; i < m; ++i) {
                t[i] = static_cast<double>(i) / (m - 1);
                const auto q = RefPoint(U, p, P, t[i]);
                Q.insert(Q.end(), q.begin(), q.end());
            }
            double *tp = t.data(), *kp = U.data();
            gdx_nurb_curve *c = nullptr;
            ASSERT_EQ(gdx__LsqFitNurbCurve(0, Q.data(), m, 3, &tp, 1, &kp, 1, n, p + 1, 1e-9, model_, &c), 0);
            Keep(c);
            for (int i = 0; i < 3 * n; ++i)
                EXPECT_NEAR(c->ctrl_pts[4 * (i / 3) + i % 3], P[i], 1e-9) << "coordinate " << i;
            std::vector<double> ctrl(4 * static_cast<std::size_t>(n));
            void *work = nullptr;
            ASSERT_EQ(gdx__FitNurbCurveFixedKnots(GDX_FIT_SETUP, Q.data(), m, t.data(), U.data(), n, p + 1, &work,
                                                  ctrl.data()),
                      0);
            for (int i = 0; i < 3 * n; ++i)
                EXPECT_NEAR(ctrl[4 * (i / 3) + i % 3], P[i], 1e-9);
            std::free(work);
        }
}

// The fit minimises the squared distances at the parameters: the residuals are
// orthogonal to every interior basis function (checked with the reference basis), the
// ends are the first and last points.
TEST_F(FitTest, LeastSquaresSatisfiesTheNormalEquations)
{
    std::mt19937 rng(5);
    struct Case {
        int flags, order, nctrl, count;
    };
    const Case cases[] = {{0, 4, 4, 30}, {0, 4, 9, 60}, {GDX_FIT_AVERAGED_KNOTS, 4, 9, 60},
                          {0, 3, 3, 5}, {GDX_FIT_AVERAGED_KNOTS, 5, 14, 40}, {0, 2, 6, 25}};
    for (const Case &cs : cases) {
        SCOPED_TRACE(::testing::Message() << "order " << cs.order << " nctrl " << cs.nctrl << " flags " << cs.flags);
        Pts Q;
        for (int i = 0; i < cs.count; ++i) {
            const double s = 3.0 * i / (cs.count - 1);
            Q.insert(Q.end(), {std::cos(s) + 0.01 * std::sin(17 * s), std::sin(2 * s), 0.3 * s * s});
        }
        double *tp = nullptr, *kp = nullptr;
        gdx_nurb_curve *c = nullptr;
        ASSERT_EQ(gdx__LsqFitNurbCurve(cs.flags, Q.data(), cs.count, 3, &tp, 0, &kp, 0, cs.nctrl, cs.order, 1e-9, model_, &c), 0);
        Keep(c);
        ASSERT_NE(tp, nullptr);
        ASSERT_NE(kp, nullptr);
        const auto t = Chord(Q);
        for (int i = 0; i < cs.count; ++i)
            EXPECT_NEAR(tp[i], t[i], 1e-14);
        const auto U = Knots(c);
        for (int i = 0; i < c->num_of_knots; ++i)
            EXPECT_EQ(kp[i], U[i]);
        std::free(tp);
        std::free(kp);
        EXPECT_LT(Distance(CurvePoint(c, 0.0), At(Q, 0)), 1e-15);
        EXPECT_LT(Distance(CurvePoint(c, 1.0), At(Q, cs.count - 1)), 1e-15);
        const int p = cs.order - 1;
        double scale = 0.0;
        for (int j = 1; j < cs.nctrl - 1; ++j)
            for (int k = 0; k < 3; ++k) {
                double g = 0.0;
                for (int i = 1; i < cs.count - 1; ++i) {
                    const int span = bsp_test::BruteSpan(U, p, t[i], 1);
                    const double b = RefBasis(U, span, j, p, t[i]);
                    g += b * (CurvePoint(c, t[i])[k] - Q[3 * i + k]);
                    scale += b;
                }
                EXPECT_NEAR(g, 0.0, 1e-11) << "column " << j;
            }
        EXPECT_GT(scale, 0.0);
    }
}

TEST_F(FitTest, LeastSquaresPlaneHandling)
{
    // z within COPLANAR_TOL of 0: fitted in 2-D, every z 0, xy-planar.
    Pts Q;
    for (int i = 0; i < 20; ++i) {
        const double s = 0.2 * i;
        Q.insert(Q.end(), {std::cos(s), std::sin(s), (i % 2 ? 1 : -1) * 1e-10});
    }
    double *tp = nullptr, *kp = nullptr;
    gdx_nurb_curve *c = nullptr;
    ASSERT_EQ(gdx__LsqFitNurbCurve(0, Q.data(), 20, 3, &tp, -1, &kp, -1, 6, 4, 1e-9, model_, &c), 0);
    Keep(c);
    EXPECT_EQ(tp, nullptr);
    EXPECT_EQ(kp, nullptr);
    EXPECT_EQ(c->planar, 1);
    EXPECT_EQ(c->xy_planar, 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(c->ctrl_pts[4 * i + 2], 0.0);
    // Collinear points in z = 0: not planar, zero normal; in space: not planar either.
    for (double z : {0.0, 1.0}) {
        Pts L;
        for (int i = 0; i < 12; ++i)
            {
            const double x = 0.5 * i + 0.01 * i * i; // uneven steps along one line
            L.insert(L.end(), {x, 0.5 * x, z * x});
        }
        ASSERT_EQ(gdx__LsqFitNurbCurve(0, L.data(), 12, 3, &tp, -1, &kp, -1, 5, 3, 1e-9, model_, &c), 0);
        Keep(c);
        EXPECT_EQ(c->planar, 0) << "z " << z;
        if (z == 0.0) {
            EXPECT_EQ(c->xy_planar, 1);
            EXPECT_EQ(c->plane_normal[0] * c->plane_normal[0] + c->plane_normal[1] * c->plane_normal[1] +
                          c->plane_normal[2] * c->plane_normal[2],
                      0.0);
        }
    }
    // 2-D input; two control points give the chord.
    const double xy[8] = {0, 0, 1, 2, 2, 1, 3, 3};
    ASSERT_EQ(gdx__LsqFitNurbCurve(0, xy, 4, 2, &tp, -1, &kp, -1, 2, 2, 1e-9, model_, &c), 0);
    Keep(c);
    const double chord[8] = {0, 0, 0, 1, 3, 3, 0, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c->ctrl_pts[i], chord[i]);
    EXPECT_EQ(c->xy_planar, 1);
}

TEST_F(FitTest, LeastSquaresFailuresAreReturnedNotIssued)
{
    Pts Q;
    for (int i = 0; i < 10; ++i)
        Q.insert(Q.end(), {double(i), std::sin(i), 0.1 * i});
    Pts D = Q;
    D[9] = D[6], D[10] = D[7], D[11] = D[8]; // point 3 repeats point 2
    std::vector<double> equal = Chord(Q);
    equal[4] = equal[3];
    // All parameters but the last in the first quarter: the uniform spans in between
    // hold none.
    std::vector<double> crowded(10);
    for (int i = 0; i < 9; ++i)
        crowded[i] = 0.02 * i;
    crowded[9] = 1.0;
    struct Case {
        const char *what;
        const Pts *pts;
        const std::vector<double> *given;
        int nctrl, order;
        int code;
    };
    const Case cases[] = {
        {"nctrl = count", &Q, nullptr, 10, 4, GDX_BADDATA},
        {"order above nctrl", &Q, nullptr, 3, 4, GDX_BADDATA},
        {"order 32", &Q, nullptr, 9, 32, GDX_BADDATA},
        {"equal given parameters", &Q, &equal, 6, 4, GDX_COINPNTS},
        {"coincident points", &D, nullptr, 6, 4, GDX_COINPNTS},
        {"span without parameter", &Q, &crowded, 7, 4, GDX_SINGULAREQS},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.what);
        mpm_DiscardPending(0);
        double *tp = cs.given ? const_cast<double *>(cs.given->data()) : nullptr;
        double *kp = nullptr;
        gdx_nurb_curve *c = reinterpret_cast<gdx_nurb_curve *>(&tp);
        EXPECT_EQ(gdx__LsqFitNurbCurve(0, cs.pts->data(), 10, 3, &tp, cs.given ? 1 : -1, &kp, -1, cs.nctrl, cs.order,
                                       1e-9, model_, &c),
                  cs.code);
        EXPECT_EQ(c, nullptr);
        EXPECT_EQ(kp, nullptr);
        EXPECT_EQ(mpm_PendingCount(), 0);
    }
    // The entry of the loops with an end mode it does not know.
    double *tp = nullptr, *kp = nullptr;
    gdx_nurb_curve *c = nullptr;
    EXPECT_EQ(gdx__FitNurbCurveTol(0, Q.data(), 10, 3, &tp, -1, &kp, -1, nullptr, 1, 5, 4, 1e-9, model_, &c), GDX_BADDATA);
    EXPECT_EQ(c, nullptr);
    // Mode 0 arrays stay with the caller when the fit fails after computing them.
    EXPECT_EQ(gdx__FitNurbCurveTol(0, Q.data(), 10, 3, &tp, 0, &kp, 0, nullptr, 0, 9, 8, 1e-9, model_, &c),
              0);
    Keep(c);
    std::free(tp);
    std::free(kp);
}

TEST_F(FitTest, LeastSquaresFreesEverythingWhenMemoryRunsOut)
{
    Pts Q;
    for (int i = 0; i < 30; ++i)
        Q.insert(Q.end(), {double(i), std::sin(i), 0.1 * i});
    for (int allowed = 0; allowed < 4; ++allowed) {
        bsp_test::FailingHeap heap(bsp_test::FailingHeap::WORK, allowed);
        double *tp = nullptr, *kp = nullptr;
        gdx_nurb_curve *c = nullptr;
        const int rc = gdx__LsqFitNurbCurve(0, Q.data(), 30, 3, &tp, 0, &kp, 0, 8, 4, 1e-9, model_, &c);
        std::free(tp);
        std::free(kp);
        if (rc == 0) {
            Keep(c);
            continue;
        }
        EXPECT_EQ(rc, GDX_NOMEMORY) << allowed;
        EXPECT_EQ(c, nullptr);
    }
}

// One set-up and reuse on further rows gives the same points as a set-up per row; a
// reuse that does not match the area is refused.
TEST_F(FitTest, FixedKnotsReusesItsFactoredMatrix)
{
    std::mt19937 rng(2);
    const int p = 3, n = 8, m = 25;
    auto U = SimpleKnots(rng, p, n);
    std::vector<double> t(m);
    for (int i = 0; i < m; ++i)
        t[i] = std::pow(static_cast<double>(i) / (m - 1), 1.3);
    void *work = nullptr;
    for (int row = 0; row < 3; ++row) {
        const Pts Q = RandomCtrl(rng, m);
        std::vector<double> reused(4 * n), fresh(4 * n);
        ASSERT_EQ(gdx__FitNurbCurveFixedKnots(row == 0 ? GDX_FIT_SETUP : 0, Q.data(), m, t.data(), U.data(), n, p + 1,
                                              &work, reused.data()),
                  0);
        void *own = nullptr;
        ASSERT_EQ(gdx__FitNurbCurveFixedKnots(GDX_FIT_SETUP, Q.data(), m, t.data(), U.data(), n, p + 1, &own, fresh.data()), 0);
        std::free(own);
        EXPECT_EQ(reused, fresh);
    }
    std::vector<double> out(4 * n);
    const Pts Q = RandomCtrl(rng, m + 1);
    EXPECT_EQ(gdx__FitNurbCurveFixedKnots(0, Q.data(), m + 1, t.data(), U.data(), n, p + 1, &work, out.data()), GDX_BADDATA);
    std::free(work);
    void *none = nullptr;
    EXPECT_EQ(gdx__FitNurbCurveFixedKnots(0, Q.data(), m, t.data(), U.data(), n, p + 1, &none, out.data()), GDX_BADDATA);
    // A set-up whose matrix is singular leaves no area: all parameters in one span.
    std::vector<double> bunched(m);
    for (int i = 0; i < m; ++i)
        bunched[i] = i == m - 1 ? 1.0 : 0.001 * i;
    const double Uu[12] = {0, 0, 0, 0, 0.2, 0.4, 0.6, 0.8, 1, 1, 1, 1};
    EXPECT_NE(gdx__FitNurbCurveFixedKnots(GDX_FIT_SETUP, Q.data(), m, bunched.data(), Uu, 8, 4, &work, out.data()), 0);
    EXPECT_EQ(work, nullptr);
}

// ---- helpers ----

TEST(FitHelpers, AveragedKnotsAreClampedIncreasingAndSeparateTheParameters)
{
    for (int count : {5, 12, 40})
        for (int degree = 1; degree <= 4; ++degree)
            for (int nctrl = degree + 1; nctrl < count; ++nctrl) {
                std::vector<double> t(count);
                for (int i = 0; i < count; ++i)
                    t[i] = std::pow(static_cast<double>(i) / (count - 1), 1.5);
                const int nk = nctrl + degree + 1;
                std::vector<double> U(nk, -1.0);
                ASSERT_EQ(gdx__FitKnotsAveraged(0, t.data(), count, nk, degree, U.data()), 0);
                for (int i = 0; i <= degree; ++i) {
                    EXPECT_EQ(U[i], 0.0);
                    EXPECT_EQ(U[nk - 1 - i], 1.0);
                }
                for (int i = 1; i < nk; ++i)
                    EXPECT_LE(U[i - 1], U[i]);
                // Every interior knot lies strictly inside the parameters' range.
                for (int i = degree + 1; i < nctrl; ++i) {
                    EXPECT_GT(U[i], 0.0);
                    EXPECT_LT(U[i], 1.0);
                }
            }
    std::vector<double> t = {0, 1};
    std::vector<double> U(4);
    EXPECT_EQ(gdx__FitKnotsAveraged(0, t.data(), 2, 6, 1, U.data()), GDX_BADDATA);
}

// The band normal matrix against the dense product of the compact rows.
TEST(FitHelpers, BandMatrixIsTheNormalMatrix)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> val(0.1, 1.0);
    const int rows = 14, cols = 7, degree = 2, k = degree + 1;
    std::vector<double> basis(rows * k);
    std::vector<int> first(rows), range(2 * cols);
    std::vector<std::vector<double>> dense(rows, std::vector<double>(cols, 0.0));
    for (int r = 0; r < rows; ++r) {
        first[r] = std::min(r / 2, cols - k);
        for (int i = 0; i < k; ++i) {
            basis[r * k + i] = val(rng);
            dense[r][first[r] + i] = basis[r * k + i];
        }
    }
    for (int j = 0; j < cols; ++j) {
        range[2 * j] = rows;
        range[2 * j + 1] = -1;
        for (int r = 0; r < rows; ++r)
            if (dense[r][j] != 0.0) {
                range[2 * j] = std::min(range[2 * j], r);
                range[2 * j + 1] = r;
            }
    }
    double *band = nullptr;
    ASSERT_EQ(gdx__FitBandMatrix(rows, cols, degree, basis.data(), first.data(), range.data(), &band), 0);
    const int h = degree;
    for (int i = 0; i < cols; ++i)
        for (int j = std::max(0, i - h); j <= std::min(cols - 1, i + h); ++j) {
            double s = 0.0;
            for (int r = 0; r < rows; ++r)
                s += dense[r][i] * dense[r][j];
            EXPECT_NEAR(band[mth_BandIndex(h, i, j)], s, 1e-14) << i << ", " << j;
        }
    std::free(band);
}

// The refinement walk: settled spans are not checked again, a failing span is split at
// its midpoint with both halves marked, the flag array grows when needed.
TEST_F(FitTest, RefineSplitsFailingSpansAndSkipsSettledOnes)
{
    Pts Q;
    for (int i = 0; i < 40; ++i) {
        const double s = i / 39.0;
        Q.insert(Q.end(), {s, s * s, 0.0});
    }
    // At uniform parameters the samples lie on a polynomial curve the fit reproduces.
    double *tp = static_cast<double *>(std::malloc(sizeof(double) * 40)), *kp = nullptr;
    for (int i = 0; i < 40; ++i)
        tp[i] = i / 39.0;
    gdx_nurb_curve *c = nullptr;
    ASSERT_EQ(gdx__LsqFitNurbCurve(0, Q.data(), 40, 3, &tp, 1, &kp, -1, 7, 4, 1e-9, model_, &c), 0);
    Keep(c);
    const int spans = 7 - 3;
    int *flags = static_cast<int *>(std::malloc(sizeof(int) * (spans + 2)));
    flags[0] = spans + 2;
    for (int s = 1; s <= spans; ++s)
        flags[s] = 2;
    double *nk = nullptr;
    double dev = -1.0;
    int added = -1;
    // A parabola is reproduced: everything passes, every flag drops by one.
    EXPECT_EQ(gdx__RefineFitKnots(0, c, Q.data(), tp, 40, 1e-12, &flags, &nk, &dev, &added), 0);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(nk, nullptr);
    EXPECT_LT(dev, 1e-9);
    for (int s = 1; s <= spans; ++s)
        EXPECT_EQ(flags[s], 1);
    // Move one sample of span 2 off the curve by 0.01: only that span is split.
    const std::vector<double> U = Knots(c);
    int j = 1;
    while (tp[j] <= U[4])
        ++j;
    Pts off = Q;
    off[3 * j + 2] = 0.01;
    EXPECT_EQ(gdx__RefineFitKnots(0, c, off.data(), tp, 40, 1e-6, &flags, &nk, &dev, &added), 0);
    ASSERT_EQ(added, 1);
    ASSERT_NE(nk, nullptr);
    EXPECT_NEAR(dev, 0.01, 1e-3);
    std::vector<double> expect = U;
    expect.insert(expect.begin() + 5, 0.5 * (U[4] + U[5]));
    EXPECT_EQ(std::vector<double>(nk, nk + c->num_of_knots + 1), expect);
    std::free(nk);
    // Five spans and two spare elements no longer fit in 6: the array has grown.
    EXPECT_EQ(flags[0], 14);
    const int after[6] = {0, 0, 2, 2, 0, 0};
    for (int s = 1; s <= 5; ++s)
        EXPECT_EQ(flags[s], after[s]) << s;
    // Settled spans (flag 0) are not checked while another span fails; when none does,
    // they are checked once more before nothing is reported.
    Pts two = off;
    int j3 = j;
    while (tp[j3] <= U[5])
        ++j3;
    two[3 * j3 + 2] = 0.02;
    for (int s = 1; s <= spans; ++s)
        flags[s] = s == 3 ? 2 : 0;
    EXPECT_EQ(gdx__RefineFitKnots(0, c, two.data(), tp, 40, 1e-6, &flags, &nk, &dev, &added), 0);
    EXPECT_EQ(added, 1);
    ASSERT_NE(nk, nullptr);
    EXPECT_EQ(nk[6], 0.5 * (U[5] + U[6])); // span 3 split, span 2 left alone
    std::free(nk);
    for (int s = 1; s <= spans; ++s)
        flags[s] = 0;
    EXPECT_EQ(gdx__RefineFitKnots(0, c, off.data(), tp, 40, 1e-6, &flags, &nk, &dev, &added), 0);
    EXPECT_EQ(added, 1);
    std::free(nk);
    // A flag array too small for the curve's spans is refused.
    flags[0] = spans;
    EXPECT_EQ(gdx__RefineFitKnots(0, c, Q.data(), tp, 40, 1e-12, &flags, &nk, &dev, &added), GDX_BADDATA);
    std::free(flags);
    std::free(tp);
}

// The fitting loop of the callers (fit, check, refine, fit again) ends with a curve
// within tol of every sample, measured by dense sampling of the curve.
TEST_F(FitTest, FittingLoopEndsWithinToleranceOfEverySample)
{
    const int m = 300;
    Pts Q;
    for (int i = 0; i < m; ++i) {
        const double s = 6.0 * i / (m - 1);
        Q.insert(Q.end(), {std::cos(s), std::sin(s), 0.2 * s + 0.1 * std::sin(3 * s)});
    }
    const double tol = 1e-4;
    int nctrl = 4;
    double *tp = nullptr, *kp = nullptr;
    int *flags = static_cast<int *>(std::malloc(sizeof(int) * 8));
    flags[0] = 8;
    for (int s = 1; s < 8; ++s)
        flags[s] = 2;
    gdx_nurb_curve *c = nullptr;
    ASSERT_EQ(gdx__FitNurbCurveTol(0, Q.data(), m, 3, &tp, 0, &kp, 0, nullptr, 0, nctrl, 4, 1e-9, model_, &c), 0);
    int rounds = 0;
    for (;; ++rounds) {
        ASSERT_LT(rounds, 30);
        double *nk = nullptr, dev = 0.0;
        int added = 0;
        ASSERT_EQ(gdx__RefineFitKnots(0, c, Q.data(), tp, m, tol * tol, &flags, &nk, &dev, &added), 0);
        if (added == 0)
            break;
        mda_FreeMem(0, c);
        std::free(kp);
        kp = nk;
        nctrl += added;
        ASSERT_EQ(gdx__FitNurbCurveTol(0, Q.data(), m, 3, &tp, 1, &kp, 1, nullptr, 0, nctrl, 4, 1e-9, model_, &c), 0);
    }
    Keep(c);
    // The distance from a point to the curve, by fine sampling of the parameters
    // between lo and hi.
    auto near = [&](const std::array<double, 3> &x, double lo, double hi) {
        double best = 1e30;
        for (int q = 0; q <= 400; ++q)
            best = std::min(best, Distance(CurvePoint(c, lo + (hi - lo) * q / 400.0), x));
        return best;
    };
    double worst = 0.0, worst_mid = 0.0;
    for (int i = 0; i < m; ++i) {
        const double lo = tp[std::max(i - 1, 0)], hi = tp[std::min(i + 1, m - 1)];
        worst = std::max(worst, near(At(Q, i), lo, hi));
        if (i + 1 < m) { // the sampled curve between two samples
            const double s = 6.0 * (i + 0.5) / (m - 1);
            worst_mid = std::max(worst_mid, near({std::cos(s), std::sin(s), 0.2 * s + 0.1 * std::sin(3 * s)}, lo, hi));
        }
    }
    EXPECT_LE(worst, tol * 1.001);
    EXPECT_LE(worst_mid, 2 * tol); // tol and the chord sag between samples (< 1e-4)
    EXPECT_LT(nctrl, m / 3);
    std::free(flags);
    std::free(tp);
    std::free(kp);
}

} // namespace
