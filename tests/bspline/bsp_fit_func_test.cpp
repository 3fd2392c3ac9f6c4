// Tests of the fit to an evaluation function: closed-form curves (a circular arc, a helix,
// a full circle) come back within the tolerance at dense samples in both directions, a
// polynomial of the fit's degree is reproduced, straight and constant functions, short
// curves, corners, curves the fit cannot follow (NOCONVERGE), failing callbacks and bad arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "bsp.h"
#include "bsp_model_support.h"
#include "gdx.h"
#include "mda.h"

namespace {

// The callback has no context: the function under test lives here.
std::function<void(double, double *)> g_point;   // point at t
std::function<void(double, double *)> g_deriv;   // derivative at t
int g_calls = 0;
int g_fail_at = -1; // the call that fails, -1 for none
constexpr int kCallbackStatus = 0x7A0042;

int Eval(double t, int with_derivative, double out[6])
{
    if (g_calls++ == g_fail_at)
        return kCallbackStatus;
    g_point(t, out);
    if (with_derivative) {
        if (g_deriv) {
            g_deriv(t, out + 3);
        } else { // central difference
            double a[3], b[3];
            const double h = 1e-6;
            g_point(t - h, a);
            g_point(t + h, b);
            for (int c = 0; c < 3; ++c)
                out[3 + c] = (b[c] - a[c]) / (2 * h);
        }
    }
    return 0;
}

int CountEntities(int model)
{
    static int n;
    n = 0;
    mda_ForEachEntity(0, model, [](db_ptr) {
        ++n;
        return 0;
    });
    return n;
}

class FitFunc : public bsp_test::ModelTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(bsp_test::ModelTest::SetUp());
        g_calls = 0;
        g_fail_at = -1;
        g_deriv = nullptr;
    }
    void TearDown() override
    {
        for (db_ptr h : stored_)
            mda_DeleteEntity(0, h);
        g_point = nullptr;
        g_deriv = nullptr;
        bsp_test::ModelTest::TearDown();
    }
    int Fit(double t0, double t1, int degree, double tol, double ptol, db_ptr *h)
    {
        const int rc = gdx__FitNurbCurveToFunc(0, model_, Eval, t0, t1, degree, tol, ptol, 1, h);
        if (rc == 0)
            stored_.push_back(*h);
        return rc;
    }
    // The locked record of a stored curve (unlocked at the end of the test).
    const gdx_nurb_curve *Rec(db_ptr h)
    {
        void *rec = nullptr;
        EXPECT_EQ(mda_Lock(0, h, &rec), 0);
        locked_.push_back(h);
        return static_cast<const gdx_nurb_curve *>(rec);
    }
    void Unlock()
    {
        for (db_ptr h : locked_)
            mda_Unlock(0, h);
        locked_.clear();
    }
    std::vector<db_ptr> stored_, locked_;
};

std::array<double, 3> F(double t)
{
    double p[3];
    g_point(t, p);
    return {p[0], p[1], p[2]};
}

// The two one-sided distances between the curve (on [0, 1]) and the function over
// [t0, t1], by dense sampling of both.
struct Gaps {
    double curve_to_func, func_to_curve;
};
Gaps Hausdorff(const gdx_nurb_curve *c, double t0, double t1, int n = 3000)
{
    std::vector<std::array<double, 3>> cp, fp;
    for (int i = 0; i <= n; ++i) {
        cp.push_back(bsp_test::EvalCurve(c, double(i) / n));
        fp.push_back(F(t0 + (t1 - t0) * i / n));
    }
    auto one_sided = [](const std::vector<std::array<double, 3>> &from, const std::vector<std::array<double, 3>> &to) {
        double worst = 0.0;
        for (const auto &p : from) {
            double best = 1e300;
            for (const auto &q : to)
                best = std::min(best, bsp_test::Distance(p, q));
            worst = std::max(worst, best);
        }
        return worst;
    };
    return {one_sided(cp, fp), one_sided(fp, cp)};
}

// Closed-form curves at every degree: stored, on [0, 1], non-rational, and within tol
// of the function at dense samples both ways (the sampling slop of the other side is
// well below tol here).
TEST_F(FitFunc, ClosedFormCurvesComeBackWithinTolerance)
{
    struct Case {
        const char *name;
        std::function<void(double, double *)> f, df;
        double t0, t1, tol;
    };
    const double R = 3.0;
    const std::vector<Case> cases = {
        {"arc",
         [=](double t, double *p) {
             const double a = 0.5 * (t - 2.0);
             p[0] = R * std::cos(a), p[1] = R * std::sin(a), p[2] = 1.0;
         },
         [=](double t, double *d) {
             const double a = 0.5 * (t - 2.0);
             d[0] = -0.5 * R * std::sin(a), d[1] = 0.5 * R * std::cos(a), d[2] = 0.0;
         },
         2.0, 5.0, 1e-3},
        {"helix",
         [](double t, double *p) { p[0] = std::cos(t), p[1] = std::sin(t), p[2] = 0.3 * t; },
         [](double t, double *d) { d[0] = -std::sin(t), d[1] = std::cos(t), d[2] = 0.3; },
         2.0, 9.0, 1e-4},
    };
    for (const auto &cs : cases)
        for (int degree : {2, 3, 5}) {
            SCOPED_TRACE(::testing::Message() << cs.name << " degree " << degree);
            g_point = cs.f;
            g_deriv = cs.df;
            db_ptr h = MDA_NULL_PTR;
            ASSERT_EQ(Fit(cs.t0, cs.t1, degree, cs.tol, cs.tol, &h), 0);
            ASSERT_NE(h, MDA_NULL_PTR);
            const gdx_nurb_curve *c = Rec(h);
            EXPECT_EQ(c->degree, degree);
            EXPECT_EQ(c->rational, 0);
            EXPECT_EQ(c->knots[0], 0.0);
            EXPECT_EQ(c->knots[c->num_of_knots - 1], 1.0);
            const Gaps g = Hausdorff(c, cs.t0, cs.t1);
            EXPECT_LE(g.curve_to_func, cs.tol);
            EXPECT_LE(g.func_to_curve, cs.tol);
            if (std::string(cs.name) == "arc") {
                // Exact: every curve point on the cylinder of radius R, at z = 1.
                for (int i = 0; i <= 2000; ++i) {
                    const auto p = bsp_test::EvalCurve(c, i / 2000.0);
                    EXPECT_LE(std::fabs(std::hypot(p[0], p[1]) - R), cs.tol);
                    EXPECT_LE(std::fabs(p[2] - 1.0), cs.tol);
                }
            }
            // The knot removal did its work: far fewer points than samples.
            EXPECT_LT(c->num_of_ctrl_pts, 200);
            Unlock();
        }
}

// A polynomial curve of the fit's degree is in the fit's space: it comes back at the
// matching parameter up to rounding (the removals of a degree-5 fit add up to about
// 1e-9), and as a single Bezier piece.
TEST_F(FitFunc, PolynomialOfTheDegreeIsReproduced)
{
    for (int degree : {2, 3, 4, 5}) {
        SCOPED_TRACE(::testing::Message() << "degree " << degree);
        g_point = [degree](double t, double *p) {
            p[0] = t;
            p[1] = 0.5 * t * t - t;
            p[2] = 0.2 * std::pow(t, degree) - 0.1 * t * t;
        };
        g_deriv = [degree](double t, double *d) {
            d[0] = 1.0;
            d[1] = t - 1.0;
            d[2] = 0.2 * degree * std::pow(t, degree - 1) - 0.2 * t;
        };
        const double t0 = -1.0, t1 = 2.0;
        db_ptr h = MDA_NULL_PTR;
        ASSERT_EQ(Fit(t0, t1, degree, 1e-4, 1e-6, &h), 0);
        const gdx_nurb_curve *c = Rec(h);
        ASSERT_EQ(c->degree, degree);
        for (int i = 0; i <= 1000; ++i) {
            const double s = i / 1000.0;
            EXPECT_LE(bsp_test::Distance(bsp_test::EvalCurve(c, s), F(t0 + s * (t1 - t0))), 1e-8) << s;
        }
        EXPECT_EQ(c->num_of_ctrl_pts, degree + 1);
        Unlock();
    }
}

// A full circle: closed, tangent-continuous at the seam, within tol.
TEST_F(FitFunc, ClosedSmoothFunctionGivesAClosedCurve)
{
    g_point = [](double t, double *p) { p[0] = std::cos(2 * M_PI * t), p[1] = std::sin(2 * M_PI * t), p[2] = 0.0; };
    g_deriv = [](double t, double *d) {
        d[0] = -2 * M_PI * std::sin(2 * M_PI * t), d[1] = 2 * M_PI * std::cos(2 * M_PI * t), d[2] = 0.0;
    };
    db_ptr h = MDA_NULL_PTR;
    ASSERT_EQ(Fit(0.0, 1.0, 3, 1e-4, 1e-6, &h), 0);
    const gdx_nurb_curve *c = Rec(h);
    const int n = c->num_of_ctrl_pts;
    EXPECT_LE(mth_Distance(3, c->ctrl_pts, c->ctrl_pts + 4 * (n - 1)), 1e-12);
    // The end tangents are parallel: P1 - P0 and P(n-1) - P(n-2).
    double a[3], b[3];
    mth_Sub(3, c->ctrl_pts + 4, c->ctrl_pts, a);
    mth_Sub(3, c->ctrl_pts + 4 * (n - 1), c->ctrl_pts + 4 * (n - 2), b);
    EXPECT_GE(mth_CosAngle(a, b, 3), 1.0 - 1e-9);
    for (int i = 0; i <= 2000; ++i) {
        const auto p = bsp_test::EvalCurve(c, i / 2000.0);
        EXPECT_LE(std::fabs(std::hypot(p[0], p[1]) - 1.0), 1e-4);
    }
    Unlock();
}

// Straight and short functions: a straight function at uneven speed gives the segment
// between its ends; a curve at most 10 tol long is fitted to its few samples.
TEST_F(FitFunc, StraightAndShortFunctions)
{
    g_point = [](double t, double *p) { p[0] = t * t, p[1] = 2 * t * t + 1, p[2] = 0.0; };
    db_ptr h = MDA_NULL_PTR;
    ASSERT_EQ(Fit(1.0, 3.0, 3, 1e-3, 1e-3, &h), 0);
    const gdx_nurb_curve *c = Rec(h);
    EXPECT_EQ(c->type, GDX_NURB_LINE);
    EXPECT_EQ(bsp_test::EvalCurve(c, 0.0), F(1.0));
    EXPECT_EQ(bsp_test::EvalCurve(c, 1.0), F(3.0));
    Unlock();

    // A small arc of length about 6 tol: the few-sample fit, within tol.
    const double r = 2e-3;
    g_point = [r](double t, double *p) { p[0] = r * std::cos(t), p[1] = r * std::sin(t), p[2] = 0.0; };
    for (int degree : {2, 3, 5}) {
        ASSERT_EQ(Fit(0.0, 3.0, degree, 1e-3, 1e-4, &h), 0) << degree;
        const gdx_nurb_curve *s = Rec(h);
        const Gaps g = Hausdorff(s, 0.0, 3.0, 600);
        EXPECT_LE(g.curve_to_func, 1e-3) << degree;
        EXPECT_LE(g.func_to_curve, 1e-3) << degree;
        Unlock();
    }
}

// A function with a jump cannot be followed by a continuous curve: NOCONVERGE, and
// nothing stored.
TEST_F(FitFunc, FunctionTheFitCannotFollowIsRefused)
{
    g_point = [](double t, double *p) { p[0] = t, p[1] = t < 0.5 + 1e-3 * M_PI ? 0.0 : 0.05, p[2] = 0.0; };
    const int before = CountEntities(model_);
    db_ptr h = 77;
    EXPECT_EQ(Fit(0.0, 1.0, 3, 1e-4, 1e-6, &h), GDX_NOCONVERGE);
    EXPECT_EQ(h, MDA_NULL_PTR);
    EXPECT_EQ(CountEntities(model_), before);
}

// A failing callback at any stage ends the fit with its status and stores nothing;
// bad arguments are refused before the function is called.
TEST_F(FitFunc, FailingCallbackAndBadArguments)
{
    g_point = [](double t, double *p) { p[0] = std::cos(t), p[1] = std::sin(t), p[2] = 0.3 * t; };
    // How many calls a full fit makes.
    db_ptr h = MDA_NULL_PTR;
    ASSERT_EQ(Fit(0.0, 6.0, 3, 1e-3, 1e-3, &h), 0);
    const int total = g_calls;
    ASSERT_GT(total, 100);
    const int before = CountEntities(model_);
    for (int at : {0, 7, 14, 15, 40, total / 2, total - 1}) {
        g_calls = 0;
        g_fail_at = at;
        h = 77;
        EXPECT_EQ(gdx__FitNurbCurveToFunc(0, model_, Eval, 0.0, 6.0, 3, 1e-3, 1e-3, 1, &h), kCallbackStatus) << at;
        EXPECT_EQ(h, MDA_NULL_PTR);
        EXPECT_EQ(CountEntities(model_), before);
    }
    g_fail_at = -1;
    struct Bad {
        int degree, mode;
        double t0, t1, tol;
    };
    for (const Bad &b : {Bad{1, 1, 0, 1, 1e-3}, Bad{6, 1, 0, 1, 1e-3}, Bad{3, 0, 0, 1, 1e-3}, Bad{3, 1, 1, 1, 1e-3},
                         Bad{3, 1, 1, 0, 1e-3}, Bad{3, 1, 0, 1, 0.0}}) {
        g_calls = 0;
        EXPECT_EQ(gdx__FitNurbCurveToFunc(0, model_, Eval, b.t0, b.t1, b.degree, b.tol, b.tol, b.mode, &h),
                  GDX_BADDATA);
        EXPECT_EQ(g_calls, 0);
        EXPECT_EQ(mpm_LastSeverity(), 0); // returned, not issued
    }
}

// A constant function gives the point curve at its point.
TEST_F(FitFunc, ConstantFunctionGivesAPointCurve)
{
    g_point = [](double, double *p) { p[0] = 1.0, p[1] = 2.0, p[2] = 3.0; };
    db_ptr h = MDA_NULL_PTR;
    ASSERT_EQ(Fit(2.0, 5.0, 3, 1e-3, 1e-3, &h), 0);
    const gdx_nurb_curve *c = Rec(h);
    EXPECT_EQ(c->type, GDX_NURB_POINT);
    for (double s : {0.0, 0.4, 1.0})
        EXPECT_EQ(bsp_test::EvalCurve(c, s), (std::array<double, 3>{1.0, 2.0, 3.0}));
    Unlock();
}

// The sampler on its own: the adaptive set runs from t0 to t1 at increasing parameters,
// a straight run keeps only its ends (marked with the initial error 1000 tol), and the
// arrays are handed back.
TEST_F(FitFunc, SamplerKeepsOnlyTheEndsOfStraightRuns)
{
    // A straight piece on [0, 1], then a quarter circle of radius 1 on [1, 2].
    g_point = [](double t, double *p) {
        if (t <= 1.0)
            p[0] = t, p[1] = 0.0;
        else
            p[0] = 1.0 + std::sin(0.5 * M_PI * (t - 1.0)), p[1] = 1.0 - std::cos(0.5 * M_PI * (t - 1.0));
        p[2] = 0.0;
    };
    g_deriv = [](double t, double *d) {
        if (t <= 1.0)
            d[0] = 1.0, d[1] = 0.0;
        else
            d[0] = 0.5 * M_PI * std::cos(0.5 * M_PI * (t - 1.0)), d[1] = 0.5 * M_PI * std::sin(0.5 * M_PI * (t - 1.0));
        d[2] = 0.0;
    };
    const double tol = 1e-3;
    int count = 0, closed = -1, planar = -1, line = -1;
    double *pts = nullptr, *parms = nullptr, *errs = nullptr, length = 0.0;
    ASSERT_EQ(gdx__SampleFuncForFit(0, Eval, 0.0, 2.0, 3, tol, tol, 1, &count, &pts, &parms, &length, &closed,
                                    &planar, &line, &errs),
              0);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(planar, 1);
    EXPECT_EQ(line, 0);
    EXPECT_NEAR(length, 1.0 + 0.5 * M_PI, 1e-3);
    EXPECT_EQ(parms[0], 0.0);
    EXPECT_EQ(parms[count - 1], 2.0);
    int on_straight = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            EXPECT_LT(parms[i - 1], parms[i]);
        }
        double f[6];
        Eval(parms[i], 0, f);
        EXPECT_LE(mth_Distance(3, f, pts + 3 * i), 1e-15);
        on_straight += parms[i] < 1.0 - 1e-9;
    }
    EXPECT_LE(on_straight, 2);
    EXPECT_EQ(errs[0], 1000.0 * tol);
    std::free(pts);
    std::free(parms);
    std::free(errs);
}

} // namespace

namespace {

// Functions with a real corner: whatever the sampling makes of the corner, the fit is
// either within tol (dense samples both ways) or refused with NOCONVERGE; it never
// comes back outside tol.
TEST_F(FitFunc, CornerIsFittedWithinToleranceOrRefused)
{
    int fitted = 0, refused = 0;
    for (int k = 0; k < 12; ++k) {
        const double c = 0.3 + 0.0371 * k;
        g_point = [c](double t, double *p) { p[0] = t, p[1] = 0.5 * std::fabs(t - c), p[2] = 0.0; };
        g_deriv = [c](double t, double *d) { d[0] = 1.0, d[1] = t < c ? -0.5 : 0.5, d[2] = 0.0; };
        for (const double tol : {1e-3, 1e-5}) {
            SCOPED_TRACE(::testing::Message() << "corner " << c << " tol " << tol);
            db_ptr h = MDA_NULL_PTR;
            const int rc = Fit(0.0, 1.0, 3, tol, 1e-2 * tol, &h);
            if (rc == GDX_NOCONVERGE) {
                ++refused;
                mpm_DiscardPending(0);
                continue;
            }
            ASSERT_EQ(rc, 0);
            ++fitted;
            const Gaps g = Hausdorff(Rec(h), 0.0, 1.0, 2500);
            EXPECT_LE(g.curve_to_func, tol * 1.01);
            EXPECT_LE(g.func_to_curve, tol * 1.01);
            Unlock();
        }
    }
    EXPECT_GT(fitted, 0); // a coarse tolerance takes the rounded corner
    EXPECT_GT(refused, 0);
}

} // namespace
