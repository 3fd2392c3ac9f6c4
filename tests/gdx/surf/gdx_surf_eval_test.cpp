// Tests of surface evaluation: NURB (non-rational and rational), spline and rectangular
// trimmed surfaces against a reference evaluator, direct polynomial sums and central
// differences; the entries a call writes; side flags; ranges and closed tests; the
// dispatch on the type; parameter-space curves on a surface.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

#include "gdx_surf_fd_support.h"
#include "gdx_surf_support.h"

namespace {

using namespace gdx_surf_test;
using gdx_curve_test::Dist;
using gdx_curve_test::LastCode;
using gdx_curve_test::Norm;

Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Scale(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }

// A bicubic-by-biquadratic net with a double interior u knot and v domain [-1, 1].
NurbDesc SmoothNet(bool rational, bool equal_weights = false)
{
    NurbDesc d;
    d.p = 3;
    d.q = 2;
    d.U = {0, 0, 0, 0, 0.3, 0.6, 0.6, 1, 1, 1, 1};
    d.V = {-1, -1, -1, 0.2, 1, 1, 1};
    d.nu = 7;
    d.nv = 4;
    d.rational = rational;
    for (int j = 0; j < d.nv; ++j)
        for (int i = 0; i < d.nu; ++i) {
            const double x = i + 0.1 * j * j, y = j + 0.2 * std::sin(i), z = 2.0 * std::cos(0.7 * i + j);
            double w = 1.0;
            if (rational)
                w = equal_weights ? 2.0 : 1.0 + 0.5 * ((3 * i + 5 * j) % 4);
            d.pts.push_back({w * x, w * y, w * z, w});
        }
    return d;
}

// A bilinear net over [0, 1] x [0, 1] with an interior u knot at 0.5 where the surface
// has a kink.
NurbDesc KinkedBilinear()
{
    NurbDesc d;
    d.p = 1;
    d.q = 1;
    d.U = {0, 0, 0.5, 1, 1};
    d.V = {0, 0, 1, 1};
    d.nu = 3;
    d.nv = 2;
    const double z[3] = {0.0, 1.0, 0.0};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i)
            d.pts.push_back({0.5 * i, static_cast<double>(j), z[i] + 0.25 * j * i, 1.0});
    return d;
}

// The spline test patches: patch (s, t) coefficient of su^i sv^j.
Vec3 SplineCoef(int s, int t, int i, int j)
{
    const double k = 1.0 + s + 2.0 * t;
    return {0.3 * k + i - 0.5 * j + 0.1 * i * j, k * 0.2 * (i + 1) - 0.3 * j * j, std::sin(k + i + 2.0 * j)};
}
const std::vector<double> kUBreaks = {0.0, 0.5, 1.5};
const std::vector<double> kVBreaks = {-1.0, 0.0, 2.0};

// The direct sum of the spline test patches: sum of c_ij su^i sv^j.
Vec3 SplineRef(int p, int q, double u, double v)
{
    const int s = u < kUBreaks[1] ? 0 : 1;
    const int t = v < kVBreaks[1] ? 0 : 1;
    const double su = u - kUBreaks[s], sv = v - kVBreaks[t];
    Vec3 r{0, 0, 0};
    for (int j = 0; j <= q; ++j)
        for (int i = 0; i <= p; ++i) {
            const Vec3 c = SplineCoef(s, t, i, j);
            const double f = std::pow(su, i) * std::pow(sv, j);
            r = {r.x + f * c.x, r.y + f * c.y, r.z + f * c.z};
        }
    return r;
}

class SurfEval : public SurfModel {
protected:
    Table Derivs(int flags, db_ptr s, double u, double v, int order, int expect = 0)
    {
        Table t;
        EXPECT_EQ(gdx_EvalSurfDerivs(flags, s, u, v, order, t.Out()), expect) << "at " << u << ", " << v;
        return t;
    }
    Vec3 Point(int flags, db_ptr s, double u, double v)
    {
        double p[3] = {kCanary, kCanary, kCanary};
        EXPECT_EQ(gdx_EvalSurfPoint(flags, s, u, v, p), 0) << "at " << u << ", " << v;
        return {p[0], p[1], p[2]};
    }
};

testing::AssertionResult Near(const Vec3 &a, const Vec3 &b, double tol)
{
    if (Dist(a, b) <= tol)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << a << " vs " << b << " (distance " << Dist(a, b) << ", tol " << tol
                                       << ")";
}

// ---- points against independent references ----

TEST_F(SurfEval, NurbPointsMatchTensorProductReference)
{
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational ? "rational" : "non-rational");
        const NurbDesc d = SmoothNet(rational);
        const db_ptr s = NurbSurf(d);
        for (double u : {0.0, 0.07, 0.3, 0.45, 0.6, 0.61, 0.99, 1.0})
            for (double v : {-1.0, -0.4, 0.2, 0.55, 1.0}) {
                const Vec3 ref = RefPoint(d, u, v);
                EXPECT_TRUE(Near(Point(0, s, u, v), ref, 1e-12 * (1 + Norm(ref)))) << u << ", " << v;
                // The derivative call's entry 0 is the same point.
                EXPECT_TRUE(Near(Derivs(0, s, u, v, 2).At(0, 0), ref, 1e-12 * (1 + Norm(ref))));
            }
    }
}

TEST_F(SurfEval, SplinePointsMatchDirectPolynomialSums)
{
    const db_ptr s = SplineSurf(3, 2, kUBreaks, kVBreaks, SplineCoef);
    for (double u : {0.0, 0.2, 0.5, 0.7, 1.5})
        for (double v : {-1.0, -0.3, 0.0, 1.2, 2.0}) {
            // At the last breakpoint the last patch holds the parameter.
            const double ru = u == 1.5 ? std::nextafter(1.5, 0.0) : u;
            const double rv = v == 2.0 ? std::nextafter(2.0, 0.0) : v;
            const Vec3 ref = u == 1.5 || v == 2.0 ? SplineRef(3, 2, ru, rv) : SplineRef(3, 2, u, v);
            EXPECT_TRUE(Near(Point(0, s, u, v), ref, 1e-9)) << u << ", " << v;
        }
}

// ---- partial derivatives against central differences ----

enum Kind { kNurb, kRational, kSpline, kTrimU, kTrimBoth };
struct FdCase {
    const char *name;
    Kind kind;
    double u, v;
    int order;
};

TEST_F(SurfEval, PartialsAgreeWithCentralDifferences)
{
    const db_ptr nurb = NurbSurf(SmoothNet(false));
    const db_ptr rat = NurbSurf(SmoothNet(true));
    const db_ptr spline = SplineSurf(3, 2, kUBreaks, kVBreaks, SplineCoef);
    // Trimmed: u runs backwards from 0.9 to 0.1 over the non-rational surface; both
    // directions backwards over the rational one.
    const db_ptr trim_u = RectTrim(nurb, 0, 1, 0.9, 0.1, -0.8, 0.9);
    const db_ptr trim_both = RectTrim(rat, 0, 0, 0.95, 0.05, 0.9, -0.9);
    const FdCase cases[] = {
        {"nurb low", kNurb, 0.15, -0.5, 3},   {"nurb mid", kNurb, 0.45, 0.55, 3},
        {"nurb high", kNurb, 0.8, 0.3, 3},    {"rational low", kRational, 0.15, -0.5, 3},
        {"rational mid", kRational, 0.45, 0.55, 3}, {"rational high", kRational, 0.8, 0.7, 3},
        {"spline a", kSpline, 0.2, -0.6, 3},  {"spline b", kSpline, 1.1, 1.3, 3},
        {"trim u", kTrimU, 0.25, 0.4, 3},     {"trim both", kTrimBoth, 0.5, 0.6, 3},
    };
    for (const FdCase &c : cases) {
        SCOPED_TRACE(c.name);
        const db_ptr s = c.kind == kNurb ? nurb
                         : c.kind == kRational ? rat
                         : c.kind == kSpline ? spline
                         : c.kind == kTrimU ? trim_u
                                            : trim_both;
        const gdx_surf_fd::TableEval f = [&](double u, double v, int order, double (*out)[3]) {
            return gdx_EvalSurfDerivs(0, s, u, v, order, out);
        };
        EXPECT_TRUE(gdx_surf_fd::MatchesCentralDifferences(f, c.u, c.v, {c.order, 1e-5, 2e-5, 2e-5, true}));
        const Table t = Derivs(0, s, c.u, c.v, c.order);
        // The point entry is the point.
        EXPECT_TRUE(Near(t.At(0, 0), Point(0, s, c.u, c.v), 1e-12 * (1 + Norm(t.At(0, 0)))));
    }
}

TEST_F(SurfEval, RationalDerivativesAboveTheDegreeDoNotVanish)
{
    // A bilinear net with unequal weights is not a polynomial: Suu and Svv exist.
    NurbDesc d = KinkedBilinear();
    d.rational = true;
    d.U = {0, 0, 1, 1};
    d.nu = 2;
    d.pts = {{0, 0, 0, 1}, {3, 0, 0, 3}, {0, 2, 2, 2}, {1, 1, 0, 1}};
    const db_ptr s = NurbSurf(d);
    const double u = 0.4, v = 0.3, h = 1e-5;
    const Table t = Derivs(0, s, u, v, 2);
    const Table up = Derivs(0, s, u + h, v, 1), um = Derivs(0, s, u - h, v, 1);
    const Table vp = Derivs(0, s, u, v + h, 1), vm = Derivs(0, s, u, v - h, 1);
    const Vec3 suu = Scale(Sub(up.At(1, 0), um.At(1, 0)), 0.5 / h);
    const Vec3 svv = Scale(Sub(vp.At(0, 1), vm.At(0, 1)), 0.5 / h);
    EXPECT_GT(Norm(suu), 0.1);
    EXPECT_TRUE(Near(t.At(2, 0), suu, 1e-5 * (1 + Norm(suu))));
    EXPECT_TRUE(Near(t.At(0, 2), svv, 1e-5 * (1 + Norm(svv))));
}

TEST_F(SurfEval, EqualWeightsGiveTheNonRationalSurface)
{
    const db_ptr plain = NurbSurf(SmoothNet(false));
    const db_ptr weighted = NurbSurf(SmoothNet(true, true));
    for (double u : {0.1, 0.6, 0.77})
        for (double v : {-0.9, 0.2, 0.8}) {
            const Table a = Derivs(0, plain, u, v, 4);
            const Table b = Derivs(0, weighted, u, v, 4);
            for (int j = 0; j <= 4; ++j)
                for (int i = 0; i + j <= 4; ++i)
                    EXPECT_TRUE(Near(b.At(i, j), a.At(i, j), 1e-9 * (1 + Norm(a.At(i, j)))))
                        << "(" << i << ", " << j << ") at " << u << ", " << v;
        }
}

TEST_F(SurfEval, RationalRuleWithUnitWeightReturnsTheHomogeneousDerivatives)
{
    std::vector<double> A(3 * 961), w(961, 0.0), out(3 * 961, kCanary);
    for (int k = 0; k < 3 * 961; ++k)
        A[k] = std::sin(0.37 * k) * (1 + k % 7);
    w[0] = 1.0;
    ASSERT_EQ(gdx__RatSurfDerivs(A.data(), w.data(), 5, out.data()), 0);
    for (int a = 0; a <= 5; ++a)
        for (int b = 0; b <= 5; ++b) {
            const int e = b + 31 * a;
            for (int c = 0; c < 3; ++c) {
                if (a + b <= 5)
                    EXPECT_EQ(out[3 * e + c], A[3 * e + c]);
                else
                    EXPECT_EQ(out[3 * e + c], kCanary);
            }
        }
}

TEST_F(SurfEval, RationalRuleMatchesClosedFormQuotient)
{
    // S = A / w with A = (u v, u, v) and w = 1 + u + 2 v at u = 0.5, v = 0.25:
    // derivatives of A and w entered exactly; S_u = (A_u w - A w_u) / w^2 and so on.
    const double u = 0.5, v = 0.25, W = 1 + u + 2 * v;
    std::vector<double> A(3 * 961, 0.0), w(961, 0.0), out(3 * 961, 0.0);
    auto set = [&](int i, int j, double x, double y, double z) {
        const int e = gdx_SurfIndex(i, j);
        A[3 * e] = x;
        A[3 * e + 1] = y;
        A[3 * e + 2] = z;
    };
    set(0, 0, u * v, u, v);
    set(1, 0, v, 1, 0);
    set(0, 1, u, 0, 1);
    set(1, 1, 1, 0, 0);
    w[gdx_SurfIndex(0, 0)] = W;
    w[gdx_SurfIndex(1, 0)] = 1;
    w[gdx_SurfIndex(0, 1)] = 2;
    ASSERT_EQ(gdx__RatSurfDerivs(A.data(), w.data(), 2, out.data()), 0);
    auto at = [&](int i, int j, int c) { return out[3 * gdx_SurfIndex(i, j) + c]; };
    // x = u v / W: x_u = (v W - u v) / W^2, x_v = (u W - 2 u v) / W^2.
    EXPECT_NEAR(at(1, 0, 0), (v * W - u * v) / (W * W), 1e-15);
    EXPECT_NEAR(at(0, 1, 0), (u * W - 2 * u * v) / (W * W), 1e-15);
    // y = u / W: y_uu = -2 (W - u) / W^3, y_uv = -2 (W - 2 u) / W^3, y_vv = 8 u / W^3.
    EXPECT_NEAR(at(2, 0, 1), -2 * (W - u) / (W * W * W), 1e-14);
    EXPECT_NEAR(at(1, 1, 1), -2 * (W - 2 * u) / (W * W * W), 1e-14);
    EXPECT_NEAR(at(0, 2, 1), 8 * u / (W * W * W), 1e-14);
    // The rule works in place.
    std::vector<double> inplace = A;
    ASSERT_EQ(gdx__RatSurfDerivs(inplace.data(), w.data(), 2, inplace.data()), 0);
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i + j <= 2; ++i)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(inplace[3 * gdx_SurfIndex(i, j) + c], at(i, j, c));
}

// ---- which entries a call writes ----

TEST_F(SurfEval, BilinearNurbAtOrderThreeWritesTheTriangleOnly)
{
    NurbDesc d = KinkedBilinear();
    const db_ptr s = NurbSurf(d);
    const Table t = Derivs(0, s, 0.25, 0.5, 3);
    for (int j = 0; j < 31; ++j)
        for (int i = 0; i < 31; ++i) {
            SCOPED_TRACE(testing::Message() << "entry (" << i << ", " << j << ")");
            if (i + j > 3) {
                EXPECT_TRUE(t.Untouched(i, j));
                continue;
            }
            const bool produced = i <= 1 && j <= 1;
            if (produced)
                EXPECT_FALSE(t.Untouched(i, j));
            else
                EXPECT_TRUE(Near(t.At(i, j), {0, 0, 0}, 0.0));
        }
    // On the first span: S = (u, v, 2u + 0.5uv), so Su = (1, 0, 2 + 0.5 v), Sv = (0, 1,
    // 0.5 u), Suv = (0, 0, 0.5).
    EXPECT_TRUE(Near(t.At(0, 0), {0.25, 0.5, 0.5 + 0.0625}, 1e-15));
    EXPECT_TRUE(Near(t.At(1, 0), {1, 0, 2.25}, 1e-14));
    EXPECT_TRUE(Near(t.At(0, 1), {0, 1, 0.125}, 1e-14));
    EXPECT_TRUE(Near(t.At(1, 1), {0, 0, 0.5}, 1e-14));
}

TEST_F(SurfEval, RationalNurbWritesTheTriangleOnly)
{
    const db_ptr s = NurbSurf(SmoothNet(true));
    const Table t = Derivs(0, s, 0.4, 0.1, 2);
    for (int j = 0; j < 31; ++j)
        for (int i = 0; i < 31; ++i)
            EXPECT_EQ(t.Untouched(i, j), i + j > 2) << "entry (" << i << ", " << j << ")";
}

TEST_F(SurfEval, SplineWritesTheWholeSquare)
{
    // Degrees 3 and 2 at order 2: the square i, j <= 2 is computed, (2, 2) included.
    const db_ptr s = SplineSurf(3, 2, kUBreaks, kVBreaks, SplineCoef);
    const Table t = Derivs(0, s, 0.2, 0.5, 2);
    for (int j = 0; j < 31; ++j)
        for (int i = 0; i < 31; ++i)
            EXPECT_EQ(t.Untouched(i, j), i > 2 || j > 2) << "entry (" << i << ", " << j << ")";
    // (2, 2) of the patch (0, 1): 4 c_22 + 12 c_32 su at su = 0.2.
    const Vec3 c22 = SplineCoef(0, 1, 2, 2), c32 = SplineCoef(0, 1, 3, 2);
    EXPECT_TRUE(Near(t.At(2, 2), {4 * c22.x + 12 * c32.x * 0.2, 4 * c22.y + 12 * c32.y * 0.2,
                                  4 * c22.z + 12 * c32.z * 0.2},
                     1e-12));
    // A bilinear spline at order 2: everything above degree 1 is zeroed over the canary.
    const db_ptr flat = SplineSurf(1, 1, kUBreaks, kVBreaks, SplineCoef);
    const Table f = Derivs(0, flat, 0.2, 0.5, 2);
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 2; ++i) {
            if (i > 1 || j > 1) {
                EXPECT_TRUE(Near(f.At(i, j), {0, 0, 0}, 0.0)) << "(" << i << ", " << j << ")";
            }
        }
    EXPECT_TRUE(Near(f.At(1, 1), SplineCoef(0, 1, 1, 1), 0.0));
    EXPECT_TRUE(f.Untouched(3, 0));
}

// ---- side flags ----

TEST_F(SurfEval, LeftHandLimitAtAnInteriorKnot)
{
    const db_ptr s = NurbSurf(KinkedBilinear());
    // At u = 0.5 the right-hand Su is that of the second span, the left-hand that of the
    // first; Sv is continuous there.
    const Table right = Derivs(0, s, 0.5, 0.5, 1);
    const Table left = Derivs(GDX_LEFT_U, s, 0.5, 0.5, 1);
    EXPECT_TRUE(Near(right.At(1, 0), {1, 0, -2 + 0.25}, 1e-14));
    EXPECT_TRUE(Near(left.At(1, 0), {1, 0, 2 + 0.25}, 1e-14));
    EXPECT_TRUE(Near(right.At(0, 1), left.At(0, 1), 1e-14));
    // The v flag leaves u alone.
    const Table vflag = Derivs(GDX_LEFT_V, s, 0.5, 0.5, 1);
    EXPECT_TRUE(Near(vflag.At(1, 0), right.At(1, 0), 0.0));
}

TEST_F(SurfEval, SplineLeftHandLimitAtABreakpoint)
{
    const db_ptr s = SplineSurf(1, 1, kUBreaks, kVBreaks, SplineCoef);
    // At u = 0.5 the right-hand patch is patch 1 at su = 0, the left-hand one patch 0 at
    // su = 0.5; Su of a bilinear patch is c_10 + c_11 sv.
    const double v = -0.5, sv = 0.5;
    const Table right = Derivs(0, s, 0.5, v, 1);
    const Table left = Derivs(GDX_LEFT_U, s, 0.5, v, 1);
    const Vec3 r10 = SplineCoef(1, 0, 1, 0), r11 = SplineCoef(1, 0, 1, 1);
    const Vec3 l10 = SplineCoef(0, 0, 1, 0), l11 = SplineCoef(0, 0, 1, 1);
    EXPECT_TRUE(Near(right.At(1, 0), {r10.x + r11.x * sv, r10.y + r11.y * sv, r10.z + r11.z * sv}, 1e-14));
    EXPECT_TRUE(Near(left.At(1, 0), {l10.x + l11.x * sv, l10.y + l11.y * sv, l10.z + l11.z * sv}, 1e-14));
}

// ---- parameters ----

TEST_F(SurfEval, NormalisedParametersMapOntoTheBounds)
{
    const NurbDesc d = SmoothNet(false);
    const double ub[2] = {0.2, 0.7}, vb[2] = {-0.5, 0.6};
    const db_ptr s = NurbSurf(d, ub, vb);
    EXPECT_TRUE(Near(Point(GDX_NORMALISED, s, 0.0, 1.0), Point(0, s, 0.2, 0.6), 0.0));
    EXPECT_TRUE(Near(Point(GDX_NORMALISED, s, 1.0, 0.0), Point(0, s, 0.7, -0.5), 0.0));
    EXPECT_TRUE(Near(Point(GDX_NORMALISED, s, 1e-17, 1.0 - 1e-16), Point(0, s, 0.2, 0.6), 0.0));
    EXPECT_TRUE(Near(Point(GDX_NORMALISED, s, 0.5, 0.5), RefPoint(d, 0.45, 0.05), 1e-12));
    // The derivatives stay those of the surface's own parameters.
    const Table n = Derivs(GDX_NORMALISED, s, 0.5, 0.5, 1);
    const Table r = Derivs(0, s, 0.45, 0.05, 1);
    EXPECT_TRUE(Near(n.At(1, 0), r.At(1, 0), 1e-12));
    EXPECT_TRUE(Near(n.At(0, 1), r.At(0, 1), 1e-12));
    // The spline maps onto its breakpoint range.
    const db_ptr sp = SplineSurf(3, 2, kUBreaks, kVBreaks, SplineCoef);
    EXPECT_TRUE(Near(Point(GDX_NORMALISED, sp, 0.5, 0.25), Point(0, sp, 0.75, -0.25), 1e-15));
}

struct RangeCase {
    double u, v;
    int flags;
    int expect;
};

TEST_F(SurfEval, ParametersOutsideTheDomainAreRefusedBeforeAnyWrite)
{
    const double tol = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    // Bounds inside the domain: the knot domain [0, 1] x [-1, 1] is accepted.
    const double ub[2] = {0.2, 0.7}, vb[2] = {-0.5, 0.6};
    const db_ptr nurb = NurbSurf(SmoothNet(false), ub, vb);
    const db_ptr spline = SplineSurf(3, 2, kUBreaks, kVBreaks, SplineCoef);
    const RangeCase nurb_cases[] = {
        {0.05, -0.9, 0, 0},                     {-0.5 * tol, 0.0, 0, 0},
        {-2 * tol, 0.0, 0, GDX_PARMOUTOFRANGE}, {0.5, 1 + 2 * tol, 0, GDX_PARMOUTOFRANGE},
        {1.5, 0.5, GDX_NORMALISED, GDX_PARMOUTOFRANGE}, {NAN, 0.0, 0, GDX_PARMOUTOFRANGE},
    };
    for (const RangeCase &c : nurb_cases) {
        SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
        Table t;
        EXPECT_EQ(gdx_EvalSurfDerivs(c.flags, nurb, c.u, c.v, 1, t.Out()), c.expect);
        if (c.expect != 0) {
            EXPECT_TRUE(t.Untouched(0, 0));
            EXPECT_EQ(LastCode(), c.expect);
        }
        double p[3] = {kCanary, kCanary, kCanary};
        EXPECT_EQ(gdx_EvalSurfPoint(c.flags, nurb, c.u, c.v, p), c.expect);
        if (c.expect != 0) {
            EXPECT_EQ(p[0], kCanary);
        }
    }
    // Just below the start: evaluated at the start.
    EXPECT_TRUE(Near(Point(0, nurb, -0.5 * tol, 0.0), Point(0, nurb, 0.0, 0.0), 0.0));
    const RangeCase spline_cases[] = {
        {1.5 + 0.5 * tol, 2.0, 0, 0},
        {-2 * tol, 0.0, 0, GDX_PARMOUTOFRANGE},
        {0.5, 2.0 + 2 * tol, 0, GDX_PARMOUTOFRANGE},
    };
    for (const RangeCase &c : spline_cases) {
        Table t;
        EXPECT_EQ(gdx_EvalSurfDerivs(c.flags, spline, c.u, c.v, 2, t.Out()), c.expect);
        if (c.expect != 0) {
            EXPECT_TRUE(t.Untouched(0, 0));
        }
    }
    // Snapping onto an end.
    EXPECT_TRUE(Near(Point(GDX_SNAP_TO_ENDS, spline, 1.5 - 0.5 * tol, 0.5), Point(0, spline, 1.5, 0.5), 0.0));
}

TEST_F(SurfEval, OrdersTheTablesCannotHoldAreRefused)
{
    const db_ptr s = NurbSurf(SmoothNet(false));
    for (int order : {-1, 31, 1000}) {
        Table t;
        EXPECT_EQ(gdx_EvalSurfDerivs(0, s, 0.5, 0.0, order, t.Out()), GDX_BADDATA) << order;
        EXPECT_TRUE(t.Untouched(0, 0));
    }
    // The record-level evaluators refuse them too.
    gdx_nurb_surf *rec = NurbRecord(SmoothNet(true));
    Table t;
    EXPECT_EQ(gdx__EvalNurbSurf(0, rec, 31, 0, 0.5, 0.0, t.Out()), GDX_BADDATA);
    EXPECT_EQ(gdx__EvalNurbSurf(0, rec, 0, -1, 0.5, 0.0, t.Out()), GDX_BADDATA);
    EXPECT_EQ(gdx__EvalNurbSurfDerivs(0, rec, 31, 0.5, 0.0, t.Out()), GDX_BADDATA);
    EXPECT_TRUE(t.Untouched(0, 0));
    mda_FreeMem(0, rec);
    // Order 30 is the largest: the whole triangle of 31 rows.
    auto big = std::make_unique<Table>();
    EXPECT_EQ(gdx_EvalSurfDerivs(0, s, 0.5, 0.0, 30, big->Out()), 0);
    EXPECT_TRUE(Near(big->At(30, 0), {0, 0, 0}, 0.0));
    EXPECT_TRUE(big->Untouched(30, 1));
}

TEST_F(SurfEval, InconsistentRecordsAreRefused)
{
    struct BadCase {
        const char *name;
        void (*spoil)(gdx_nurb_surf *);
        int expect;
    };
    const BadCase cases[] = {
        {"degree above 30", [](gdx_nurb_surf *r) { r->u_degree = 31; }, GDX_MAXDEGEXCEEDED},
        {"negative degree", [](gdx_nurb_surf *r) { r->v_degree = -1; }, GDX_BADDATA},
        {"knot count", [](gdx_nurb_surf *r) { r->num_of_u_knots -= 1; }, GDX_BADDATA},
        {"too few points", [](gdx_nurb_surf *r) { r->num_of_v_ctrl_pts = 2; }, GDX_BADDATA},
        {"no knots", [](gdx_nurb_surf *r) { r->v_knots = nullptr; }, GDX_BADDATA},
        {"no net", [](gdx_nurb_surf *r) { r->ctrl_pts = nullptr; }, GDX_BADDATA},
    };
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.name);
        gdx_nurb_surf *rec = NurbRecord(SmoothNet(false));
        gdx_nurb_surf copy = *rec;
        c.spoil(&copy);
        Table t;
        EXPECT_EQ(gdx__EvalSurfDerivsByType(0, &copy, 0.5, 0.0, 2, t.Out()), c.expect);
        EXPECT_TRUE(t.Untouched(0, 0));
        mda_FreeMem(0, rec);
    }
}

// ---- rectangular trimmed surfaces ----

TEST_F(SurfEval, TrimmedSurfaceSignRules)
{
    // Base over [0, 1] x [0, 1] (bicubic in u, quadratic in v).
    NurbDesc d = SmoothNet(false);
    d.V = {0, 0, 0, 0.4, 1, 1, 1};
    const db_ptr base = NurbSurf(d);
    struct SignCase {
        int u_sense, v_sense;
        double tu, tv; // trim parameters
        double bu, bv; // the base parameters they stand for
    };
    // Trims from u0 = 0.75 backwards (to 0) and v0 = 0.1 forwards (to 0.9), or v0 = 0.9
    // backwards.
    const SignCase cases[] = {
        {0, 1, 0.25, 0.3, 0.5, 0.4},
        {1, 0, 0.25, 0.3, 1.0, 0.6},
        {0, 0, 0.25, 0.3, 0.5, 0.6},
        {1, 1, 0.1, 0.2, 0.85, 0.3},
    };
    for (const SignCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "senses " << c.u_sense << ", " << c.v_sense);
        const double u1 = c.u_sense ? 1.0 : 0.0;
        const double v0 = c.v_sense ? 0.1 : 0.9, v1 = c.v_sense ? 0.9 : 0.1;
        const db_ptr trim = RectTrim(base, c.u_sense, c.v_sense, 0.75, u1, v0, v1);
        const Table t = Derivs(0, trim, c.tu, c.tv, 3);
        const Table b = Derivs(0, base, c.bu, c.bv, 3);
        for (int j = 0; j <= 3; ++j)
            for (int i = 0; i + j <= 3; ++i) {
                const int odd = (c.u_sense ? 0 : i) + (c.v_sense ? 0 : j);
                const Vec3 expect = odd % 2 ? Scale(b.At(i, j), -1.0) : b.At(i, j);
                EXPECT_TRUE(Near(t.At(i, j), expect, 1e-12 * (1 + Norm(expect))))
                    << "entry (" << i << ", " << j << ")";
            }
        for (int j = 0; j < 31; ++j)
            for (int i = 0; i < 31; ++i) {
                if (i + j > 3) {
                    EXPECT_TRUE(t.Untouched(i, j));
                }
            }
        EXPECT_TRUE(Near(Point(0, trim, c.tu, c.tv), Point(0, base, c.bu, c.bv), 1e-15));
    }
}

TEST_F(SurfEval, TrimmedSurfaceRangesAndNormalisedParameters)
{
    NurbDesc d = SmoothNet(false);
    d.V = {0, 0, 0, 0.4, 1, 1, 1};
    const db_ptr base = NurbSurf(d);
    const db_ptr trim = RectTrim(base, 0, 1, 0.75, 0.25, 0.2, 0.9);
    double r[4] = {kCanary, kCanary, kCanary, kCanary};
    ASSERT_EQ(gdx_GetSurfaceRange(0, trim, r), 0);
    EXPECT_NEAR(r[0], 0.0, 1e-15);
    EXPECT_NEAR(r[1], 0.5, 1e-15);
    EXPECT_NEAR(r[2], 0.0, 1e-15);
    EXPECT_NEAR(r[3], 0.7, 1e-15);
    // Normalised (1, 1) is the trim's far corner: base (0.25, 0.9).
    EXPECT_TRUE(Near(Point(GDX_NORMALISED, trim, 1.0, 1.0), Point(0, base, 0.25, 0.9), 1e-15));
    const Table t = Derivs(GDX_NORMALISED, trim, 0.5, 0.5, 1);
    const Table b = Derivs(0, base, 0.5, 0.55, 1);
    EXPECT_TRUE(Near(t.At(1, 0), Scale(b.At(1, 0), -1.0), 1e-12));
    EXPECT_TRUE(Near(t.At(0, 1), b.At(0, 1), 1e-12));
}

TEST_F(SurfEval, TrimmedSurfaceRunningBackwardsTakesTheMirroredSide)
{
    // Over the kinked base, a trim from u0 = 1 backwards: trim u = 0.5 is the kink. The
    // right-hand limit along the trim is the base's left-hand one.
    const db_ptr base = NurbSurf(KinkedBilinear());
    const db_ptr trim = RectTrim(base, 0, 1, 1.0, 0.0, 0.0, 1.0);
    const Table base_left = Derivs(GDX_LEFT_U, base, 0.5, 0.5, 1);
    const Table base_right = Derivs(0, base, 0.5, 0.5, 1);
    EXPECT_TRUE(Near(Derivs(0, trim, 0.5, 0.5, 1).At(1, 0), Scale(base_left.At(1, 0), -1.0), 1e-14));
    EXPECT_TRUE(Near(Derivs(GDX_LEFT_U, trim, 0.5, 0.5, 1).At(1, 0), Scale(base_right.At(1, 0), -1.0), 1e-14));
}

// ---- closed tests and ranges ----

TEST_F(SurfEval, TrimmedSurfaceKeepsClosedOnlyOverTheWholeRange)
{
    const db_ptr base = NurbSurf(SmoothNet(false), nullptr, nullptr, 1, 1);
    const double tol = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    struct ClosedCase {
        double u0, u1, v0, v1;
        int u_closed, v_closed;
    };
    const ClosedCase cases[] = {
        {0.0, 1.0, -1.0, 1.0, 1, 1},
        {0.0, 1.0 - 0.5 * tol, -1.0, 1.0, 1, 1},
        {0.0, 1.0 - 2 * tol, -1.0, 1.0, 0, 1},
        {0.1, 0.9, -1.0, 0.5, 0, 0},
    };
    for (const ClosedCase &c : cases) {
        const db_ptr trim = RectTrim(base, 1, 1, c.u0, c.u1, c.v0, c.v1);
        int uc = -1, vc = -1;
        ASSERT_EQ(gdx_IsSurfaceClosed(0, trim, &uc, &vc), 0);
        EXPECT_EQ(uc, c.u_closed) << c.u1;
        EXPECT_EQ(vc, c.v_closed) << c.v1;
    }
}

TEST_F(SurfEval, ClosedTestsByType)
{
    int uc = -1, vc = -1;
    // The NURB surface reports its stored flags.
    ASSERT_EQ(gdx_IsSurfaceClosed(0, NurbSurf(SmoothNet(false), nullptr, nullptr, 0, 1), &uc, &vc), 0);
    EXPECT_EQ(uc, 0);
    EXPECT_EQ(vc, 1);
    // Plane and torus: no evaluation (an unbounded plane is open too).
    ASSERT_EQ(gdx_IsSurfaceClosed(0, Plane(-1.0, -1.0), &uc, &vc), 0);
    EXPECT_EQ(uc + vc, 0);
    ASSERT_EQ(gdx_IsSurfaceClosed(0, Torus(3.0, 1.0), &uc, &vc), 0);
    EXPECT_EQ(uc + vc, 2);
    ASSERT_EQ(gdx_IsSurfaceClosed(0, Cylinder(1.0, -1.0), &uc, &vc), 0);
    EXPECT_EQ(uc, 1);
    EXPECT_EQ(vc, 0);
    // A spline surface with x = su (1.5 - su) on the first patch row: its ends in u meet
    // when the whole u range is one patch.
    const std::vector<double> ub = {0.0, 1.5}, vb = {0.0, 1.0};
    const db_ptr closed_u = SplineSurf(2, 1, ub, vb, [](int, int, int i, int j) -> Vec3 {
        if (i == 1 && j == 0)
            return {1.5, 0, 0};
        if (i == 2 && j == 0)
            return {-1.0, 0, 0};
        if (i == 0 && j == 1)
            return {0, 1, 0.5};
        return {0, 0, 0};
    });
    ASSERT_EQ(gdx_IsSurfaceClosed(0, closed_u, &uc, &vc), 0);
    EXPECT_EQ(uc, 1);
    EXPECT_EQ(vc, 0);
}

TEST_F(SurfEval, RangesByType)
{
    struct RangeExpect {
        db_ptr s;
        double r[4];
    };
    const double ub[2] = {0.2, 0.7}, vb[2] = {-0.5, 0.6};
    const double big = DBL_MAX;
    const RangeExpect cases[] = {
        {NurbSurf(SmoothNet(false), ub, vb), {0.2, 0.7, -0.5, 0.6}},
        {SplineSurf(3, 2, kUBreaks, kVBreaks, SplineCoef), {0.0, 1.5, -1.0, 2.0}},
        {Plane(2.0, 3.0), {0.0, 2.0, 0.0, 3.0}},
        {Plane(-1.0, 3.0), {-big, big, -big, big}},
        {Cylinder(1.0, -1.0), {0.0, 6.283185307179586, -big, big}},
        {Torus(3.0, 1.0), {0.0, 6.283185307179586, 0.0, 6.283185307179586}},
    };
    for (const RangeExpect &c : cases) {
        double r[4] = {kCanary, kCanary, kCanary, kCanary};
        ASSERT_EQ(gdx_GetSurfaceRange(0, c.s, r), 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(r[k], c.r[k]) << "surface " << c.s << " entry " << k;
    }
}

TEST_F(SurfEval, UnboundedDirectionsRefuseNormalisedAndSampledUse)
{
    // The offset of an unbounded plane: its sampled closed test would run over DBL_MAX.
    const db_ptr plane = Plane(-1.0, -1.0);
    const db_ptr off = OffsetSurf(plane, 0.5);
    int uc = -1, vc = -1;
    EXPECT_EQ(gdx_IsSurfaceClosed(0, off, &uc, &vc), GDX_UNBOUNDEDPLANE);
    EXPECT_EQ(uc, -1);
    const db_ptr cyl_off = OffsetSurf(Cylinder(1.0, -1.0), 0.5);
    EXPECT_EQ(gdx_IsSurfaceClosed(0, cyl_off, &uc, &vc), GDX_UNBOUNDEDCYLINDER);
    // Normalised evaluation of an unbounded plane.
    double p[3] = {kCanary, kCanary, kCanary};
    EXPECT_EQ(gdx_EvalSurfPoint(GDX_NORMALISED, plane, 0.5, 0.5, p), GDX_UNBOUNDEDPLANE);
    EXPECT_EQ(p[0], kCanary);
    // A parameter-space position normalised over an unbounded range.
    const db_ptr line = Line({0.1, 0.2, 0}, {0.3, 0.4, 0});
    double range[4];
    ASSERT_EQ(gdx_GetSurfaceRange(0, plane, range), 0);
    double uv[2] = {kCanary, kCanary};
    EXPECT_EQ(gdx__ParmCurvePointOnSurf(GDX_NORMALISED, plane, &range, line, 0.5, uv, p), GDX_UNBOUNDEDPLANE);
    EXPECT_EQ(uv[0], kCanary);
}

// ---- dispatch ----

TEST_F(SurfEval, EntitiesThatAreNotSurfacesAreRefused)
{
    const db_ptr curve = Line({0, 0, 0}, {1, 0, 0});
    auto *cbs = NewRecord<gdx_curve_bounded_surf>(GDX_CURVE_BOUNDED_SURF);
    const db_ptr bounded = Store(cbs);
    for (db_ptr e : {curve, bounded}) {
        Table t;
        double p[3] = {kCanary, kCanary, kCanary};
        double r[4] = {kCanary, kCanary, kCanary, kCanary};
        int uc = -1, vc = -1;
        EXPECT_EQ(gdx_EvalSurfDerivs(0, e, 0.5, 0.5, 1, t.Out()), GDX_ENTITYNOTSURFACE);
        EXPECT_EQ(gdx_EvalSurfPoint(0, e, 0.5, 0.5, p), GDX_ENTITYNOTSURFACE);
        EXPECT_EQ(gdx_GetSurfaceRange(0, e, r), GDX_ENTITYNOTSURFACE);
        EXPECT_EQ(gdx_IsSurfaceClosed(0, e, &uc, &vc), GDX_ENTITYNOTSURFACE);
        EXPECT_TRUE(t.Untouched(0, 0));
        EXPECT_EQ(p[0], kCanary);
        EXPECT_EQ(r[0], kCanary);
        EXPECT_EQ(uc, -1);
        EXPECT_EQ(LastCode(), GDX_ENTITYNOTSURFACE);
    }
    // A handle that names nothing gives the lock's code, at every entry point.
    double p[3], r[4];
    int uc = -1, vc = -1;
    Table t;
    EXPECT_EQ(gdx_EvalSurfPoint(0, 0x7fff0, 0.5, 0.5, p), MDA_INVALID_PTR);
    EXPECT_EQ(gdx_EvalSurfDerivs(0, 0x7fff0, 0.5, 0.5, 1, t.Out()), MDA_INVALID_PTR);
    EXPECT_EQ(gdx_GetSurfaceRange(0, 0x7fff0, r), MDA_INVALID_PTR);
    EXPECT_EQ(gdx_IsSurfaceClosed(0, 0x7fff0, &uc, &vc), MDA_INVALID_PTR);
    EXPECT_EQ(LastCode(), MDA_INVALID_PTR);
}

// ---- parameter-space curves ----

TEST_F(SurfEval, ParameterCurvePointIsClampedIntoTheRange)
{
    NurbDesc d = SmoothNet(false);
    d.V = {0, 0, 0, 0.4, 1, 1, 1};
    const db_ptr s = NurbSurf(d);
    // From (-0.5, 0.25) to (0.5, 0.75) over t in [0, 1].
    const db_ptr line = Line({-0.5, 0.25, 0}, {0.5, 0.75, 0});
    const double range[4] = {0.0, 1.0, 0.0, 1.0};
    double uv[2], p[3];
    ASSERT_EQ(gdx__ParmCurvePointOnSurf(0, s, &range, line, 0.0, uv, p), 0);
    EXPECT_EQ(uv[0], 0.0);
    EXPECT_EQ(uv[1], 0.25);
    EXPECT_TRUE(Near({p[0], p[1], p[2]}, RefPoint(d, 0.0, 0.25), 1e-12));
    ASSERT_EQ(gdx__ParmCurvePointOnSurf(0, s, &range, line, 0.8, uv, p), 0);
    EXPECT_NEAR(uv[0], 0.3, 1e-15);
    EXPECT_NEAR(uv[1], 0.65, 1e-15);
    EXPECT_TRUE(Near({p[0], p[1], p[2]}, RefPoint(d, 0.3, 0.65), 1e-12));
    // Normalised over a smaller range: (u - u0) / (u1 - u0), exact at the ends.
    const double part[4] = {0.1, 0.5, 0.25, 0.75};
    ASSERT_EQ(gdx__ParmCurvePointOnSurf(GDX_NORMALISED, s, &part, line, 0.8, uv, p), 0);
    EXPECT_NEAR(uv[0], 0.5, 1e-15);
    EXPECT_NEAR(uv[1], 0.8, 1e-15);
    ASSERT_EQ(gdx__ParmCurvePointOnSurf(GDX_NORMALISED, s, &part, line, 1.0, uv, p), 0);
    EXPECT_EQ(uv[0], 1.0);
    EXPECT_EQ(uv[1], 1.0);
    // A range of zero length in u gives 0 there, not a division by zero.
    const double flat[4] = {0.3, 0.3, 0.0, 1.0};
    ASSERT_EQ(gdx__ParmCurvePointOnSurf(GDX_NORMALISED, s, &flat, line, 0.5, uv, p), 0);
    EXPECT_EQ(uv[0], 0.0);
    EXPECT_NEAR(uv[1], 0.5, 1e-15);
}

} // namespace
