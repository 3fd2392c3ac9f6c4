// gpj_nurb_curve_test.cpp - Newton inversion on NURB curve records, checked against de Boor
// evaluation, finite-difference tangents and dense sampling of the distance.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "../bspline/bsp_test_support.h"
#include "gpj.h"

namespace {

using bsp_test::CurvePoint;
using bsp_test::MakeCurve;
using P3 = std::array<double, 3>;

struct Curve {
    explicit Curve(gdx_nurb_curve *rec) : c(rec) {}
    ~Curve() { mda_FreeMem(0, c); }
    gdx_nurb_curve *c;
};

const double kHalf = std::sqrt(0.5);

// A wavy open cubic in space.
gdx_nurb_curve *Cubic()
{
    return MakeCurve(3, {0, 0, 0, 0, 0.3, 0.5, 0.8, 1, 1, 1, 1},
                     {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 2, 0}, {4, 0, -1}, {5, 1, 0}, {6, 0, 0}}, {}, false);
}

// The unit circle about the origin as a closed rational quadratic on [0, 4].
gdx_nurb_curve *Circle()
{
    gdx_nurb_curve *c = MakeCurve(2, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4},
                                  {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}, {-1, 0, 0}, {-1, -1, 0},
                                   {0, -1, 0}, {1, -1, 0}, {1, 0, 0}},
                                  {1, kHalf, 1, kHalf, 1, kHalf, 1, kHalf, 1}, true);
    c->closed = 1;
    return c;
}

double Dist2(const P3 &a, const double *b)
{
    double s = 0;
    for (int k = 0; k < 3; ++k)
        s += (a[k] - b[k]) * (a[k] - b[k]);
    return s;
}

// The tangent by central differences of the reference evaluation.
P3 Tangent(const gdx_nurb_curve *c, double t)
{
    const double h = 1e-6;
    const double lo = std::max(c->bounds[0], t - h), hi = std::min(c->bounds[1], t + h);
    const P3 a = CurvePoint(c, lo), b = CurvePoint(c, hi);
    return {(b[0] - a[0]) / (hi - lo), (b[1] - a[1]) / (hi - lo), (b[2] - a[2]) / (hi - lo)};
}

// The parameter of the nearest of a dense sampling of [lo, hi].
double DenseArgMin(const gdx_nurb_curve *c, const P3 &P, double lo, double hi)
{
    double best = 1e300, arg = lo;
    for (int i = 0; i <= 20000; ++i) {
        const double t = lo + (hi - lo) * i / 20000;
        const double d = Dist2(P, CurvePoint(c, t).data());
        if (d < best) {
            best = d;
            arg = t;
        }
    }
    return arg;
}

class ProjectPointNurbCurve : public bsp_test::Started {};

// Points off the curve, started a little away from the nearest point found by dense
// sampling: the result is that point (the foot), the curve point at the returned parameter,
// and the error vector is normal to the finite-difference tangent.
TEST_F(ProjectPointNurbCurve, FootIsNormalAndNearest)
{
    struct Case {
        bool circle;
        P3 P;
        double offset; // start = the sampled foot's parameter + offset
    };
    const Case cases[] = {
        {false, {1.5, 1.5, 1.0}, 0.04},  {false, {3.0, 0.2, 0.4}, -0.05}, {false, {4.5, 0.9, -1.2}, 0.03},
        {false, {0.3, 0.5, 0.2}, 0.02},  {true, {2.0, 1.0, 0.5}, -0.3},   {true, {-0.3, -0.4, 0.0}, 0.4},
        {true, {0.1, -3.0, 1.0}, 0.25},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "circle " << k.circle << " offset " << k.offset);
        Curve c(k.circle ? Circle() : Cubic());
        const double a = c.c->bounds[0], b = c.c->bounds[1];
        const double foot = DenseArgMin(c.c, k.P, a, b);
        const double start = std::clamp(foot + k.offset, a, b);
        double t = -1, X[3] = {};
        const int status = gdx__ProjectPointNurbCurve(0, c.c, k.P.data(), start, 10, 1e-10, 1e-9, &t, X);
        ASSERT_GT(status, 0);
        EXPECT_NEAR(t, foot, 2.0 * (b - a) / 20000);
        const P3 ref = CurvePoint(c.c, t);
        EXPECT_LT(Dist2(ref, X), 1e-20);
        EXPECT_LE(Dist2(k.P, X), Dist2(k.P, CurvePoint(c.c, foot).data()) + 1e-14);
        const P3 T = Tangent(c.c, t);
        const double d[3] = {X[0] - k.P[0], X[1] - k.P[1], X[2] - k.P[2]};
        const double cosine = (T[0] * d[0] + T[1] * d[1] + T[2] * d[2]) /
                              std::sqrt((T[0] * T[0] + T[1] * T[1] + T[2] * T[2]) * (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
        EXPECT_LT(std::fabs(cosine), 1e-6);
    }
}

// A point on the curve converges by distance; a point beyond the end of an open curve gives
// the end (the steps stop at the bound); on the closed circle a step past the seam wraps into
// the bounds by whole periods.
TEST_F(ProjectPointNurbCurve, OnCurveEndsAndSeam)
{
    {
        Curve c(Cubic());
        const P3 P = CurvePoint(c.c, 0.62);
        double t = -1, X[3] = {};
        EXPECT_GT(gdx__ProjectPointNurbCurve(0, c.c, P.data(), 0.55, 8, 1e-9, 1e-12, &t, X), 0);
        EXPECT_NEAR(t, 0.62, 1e-8);
        EXPECT_LT(Dist2(P, X), 1e-18);

        const P3 beyond = {8.0, -0.5, 0.0};
        EXPECT_GT(gdx__ProjectPointNurbCurve(0, c.c, beyond.data(), 0.9, 10, 1e-10, 1e-10, &t, X), 0);
        EXPECT_EQ(t, 1.0);
        EXPECT_LT(Dist2({6, 0, 0}, X), 1e-24);
        const P3 before = {-2.0, -1.0, 0.0};
        EXPECT_GT(gdx__ProjectPointNurbCurve(0, c.c, before.data(), 0.1, 10, 1e-10, 1e-10, &t, X), 0);
        EXPECT_EQ(t, 0.0);
    }
    {
        Curve c(Circle());
        // Just below the seam point (1, 0): from t = 0.05 the step goes below 0 and wraps.
        const P3 P = {2.0, -0.1, 0.0};
        double t = -1, X[3] = {};
        EXPECT_GT(gdx__ProjectPointNurbCurve(0, c.c, P.data(), 0.05, 10, 1e-10, 1e-10, &t, X), 0);
        EXPECT_GT(t, 3.9);
        EXPECT_LE(t, 4.0);
        const double r = std::hypot(2.0, 0.1);
        EXPECT_NEAR(X[0], 2.0 / r, 1e-8);
        EXPECT_NEAR(X[1], -0.1 / r, 1e-8);
        // A start one period outside the bounds is taken into them.
        EXPECT_GT(gdx__ProjectPointNurbCurve(0, c.c, P.data(), -3.95, 10, 1e-10, 1e-10, &t, X), 0);
        EXPECT_GT(t, 3.9);
    }
}

// Failures keep the best point: a limit below 1 writes nothing; a limit of 1 writes the start
// point and reports the limit; a curve collapsed to a point is singular with that point written.
TEST_F(ProjectPointNurbCurve, LimitsAndSingularCurve)
{
    Curve c(Cubic());
    const P3 P = {3.0, 5.0, 0.0};
    double t = -7, X[3] = {9, 9, 9};
    EXPECT_EQ(gdx__ProjectPointNurbCurve(0, c.c, P.data(), 0.2, 0, 1e-10, 1e-10, &t, X), GDX_NEWTON_LIMIT);
    EXPECT_EQ(t, -7);
    EXPECT_EQ(X[0], 9);
    EXPECT_EQ(gdx__ProjectPointNurbCurve(0, c.c, P.data(), 0.2, 1, 1e-10, 1e-10, &t, X), GDX_NEWTON_LIMIT);
    EXPECT_EQ(t, 0.2);
    EXPECT_LT(Dist2(CurvePoint(c.c, 0.2), X), 1e-24);

    Curve dot(MakeCurve(2, {0, 0, 0, 1, 1, 1}, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, {}, false));
    t = -7;
    EXPECT_EQ(gdx__ProjectPointNurbCurve(0, dot.c, P.data(), 0.5, 8, 1e-10, 1e-10, &t, X), GDX_NEWTON_SINGULAR);
    EXPECT_EQ(t, 0.5);
    EXPECT_EQ(X[0], 1);
    EXPECT_EQ(X[2], 3);
}

// Whatever the status, from far starts too, the outputs are a curve point and its parameter,
// never farther from P than the start point.
TEST_F(ProjectPointNurbCurve, BestPointKeptWhateverTheStatus)
{
    Curve c(Cubic());
    const double Ps[][3] = {{3, 5, 0}, {-1, 4, 2}, {6, -3, 1}, {2.5, 0.5, 3}};
    for (const auto &P : Ps)
        for (double start : {0.0, 0.35, 0.7, 1.0}) {
            double t = -1, X[3] = {};
            const int status = gdx__ProjectPointNurbCurve(0, c.c, P, start, 8, 1e-10, 1e-10, &t, X);
            EXPECT_TRUE(status > 0 || status == GDX_NEWTON_LIMIT || status == GDX_NEWTON_DIVERGED ||
                        status == GDX_NEWTON_SINGULAR);
            // The outputs are a curve point no farther than the start point.
            const P3 ref = CurvePoint(c.c, t);
            EXPECT_LT(Dist2(ref, X), 1e-20);
            const P3 P3v = {P[0], P[1], P[2]};
            EXPECT_LE(Dist2(P3v, X), Dist2(P3v, CurvePoint(c.c, start).data()) * (1 + 1e-12));
        }
}

} // namespace
