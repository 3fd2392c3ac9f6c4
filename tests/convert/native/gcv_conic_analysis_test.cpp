// Tests of the conic analysis of NURB curves: the kind table on constructed rational
// quadratics checked against the implicit equations of the conics found, agreement of
// spans, the degenerate curves, and the records made from the results.
#include <gtest/gtest.h>

#include <cmath>

#include "gcv_native_support.h"

namespace {

using namespace gcv_native_test;

struct Found {
    gdx_ConicKind kind = GDX_CONICKIND_NONE;
    double centre[3], axis1[3], axis2[3], a = 0, b = 0, start = 0, end = 0;
    int status = -1;
};

class ConicAnalysis : public NativeModel {
protected:
    Found Analyze(db_ptr curve)
    {
        Found c;
        c.status = gdx__AnalyzeNurbConic(Rec<gdx_nurb_curve>(curve), model_, &c.kind, c.centre, c.axis1, c.axis2,
                                         &c.a, &c.b, &c.start, &c.end);
        return c;
    }
    // The point of the conic at its parameter s, from the analysis results alone.
    static Vec3 ConicPoint(const Found &c, double s)
    {
        double x = 0, y = 0;
        switch (c.kind) {
        case GDX_CONICKIND_PARABOLA: x = c.a * s * s; y = 2 * c.a * s; break;
        case GDX_CONICKIND_HYPERBOLA: x = c.a * std::cosh(s); y = c.b * std::sinh(s); break;
        default: x = c.a * std::cos(s); y = c.b * std::sin(s); break;
        }
        return {c.centre[0] + x * c.axis1[0] + y * c.axis2[0], c.centre[1] + x * c.axis1[1] + y * c.axis2[1],
                c.centre[2] + x * c.axis1[2] + y * c.axis2[2]};
    }
    // The residual of the conic's implicit equation at p, in its frame, scaled to a length.
    static double Residual(const Found &c, const Vec3 &p)
    {
        const double d[3] = {p.x - c.centre[0], p.y - c.centre[1], p.z - c.centre[2]};
        const double x = d[0] * c.axis1[0] + d[1] * c.axis1[1] + d[2] * c.axis1[2];
        const double y = d[0] * c.axis2[0] + d[1] * c.axis2[1] + d[2] * c.axis2[2];
        const double n[3] = {c.axis1[1] * c.axis2[2] - c.axis1[2] * c.axis2[1],
                             c.axis1[2] * c.axis2[0] - c.axis1[0] * c.axis2[2],
                             c.axis1[0] * c.axis2[1] - c.axis1[1] * c.axis2[0]};
        const double z = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
        double r = 0.0;
        switch (c.kind) {
        case GDX_CONICKIND_PARABOLA: r = x - y * y / (4 * c.a); break;
        case GDX_CONICKIND_HYPERBOLA: r = c.a * (std::sqrt(1 + (y / c.b) * (y / c.b)) - x / c.a); break;
        default: r = c.a * (std::hypot(x / c.a, y / c.b) - 1); break;
        }
        return std::hypot(r, z);
    }
};

// One span P0, P1, P2 with the middle weight below, at and above 1, against the kind and
// against the implicit equation of the conic found: every curve point satisfies it, and
// the conic's ends at the start and end parameters are the curve's ends.
struct KindCase {
    const char *name;
    Vec3 p0, p1, p2;
    double w1;
    bool rational;
    gdx_ConicKind kind;
};
std::ostream &operator<<(std::ostream &os, const KindCase &c) { return os << c.name; }
class KindTable : public ConicAnalysis, public testing::WithParamInterface<KindCase> {};

TEST_P(KindTable, ConicFoundHoldsEveryCurvePoint)
{
    const KindCase &k = GetParam();
    const db_ptr curve = Quad(k.p0, k.p1, k.p2, k.w1, k.rational);
    const Found c = Analyze(curve);
    ASSERT_EQ(c.kind, k.kind);
    EXPECT_EQ(c.status, k.kind == GDX_CONICKIND_CIRCLE ? GDX_INVALIDNURBCONIC : 0);
    for (int i = 0; i <= 200; ++i)
        EXPECT_LT(Residual(c, At(curve, i / 200.0)), 1e-9) << i;
    EXPECT_LT(Dist(ConicPoint(c, c.start), k.p0), 1e-9);
    EXPECT_LT(Dist(ConicPoint(c, c.end), k.p2), 1e-9);
    EXPECT_LT(c.start, c.end);
    if (k.kind == GDX_CONICKIND_PARABOLA) {
        EXPECT_EQ(c.b, 1.0);
    }
}

const double kCos45 = std::sqrt(0.5);
INSTANTIATE_TEST_SUITE_P(
    Weights, KindTable,
    testing::Values(KindCase{"NonRationalIsParabola", {-1, 1, 0}, {0, -1, 0}, {2, 4, 0}, 1.0, false,
                             GDX_CONICKIND_PARABOLA},
                    KindCase{"RationalWeightOneIsParabola", {0, 0, 1}, {1, 2, 1}, {3, 0, 1}, 1.0, true,
                             GDX_CONICKIND_PARABOLA},
                    KindCase{"WeightBelowOneIsEllipse", {1, 0, 0}, {1, 2, 0}, {-1, 1, 0}, 0.5, true,
                             GDX_CONICKIND_ELLIPSE},
                    KindCase{"WeightAboveOneIsHyperbola", {0, 0, 0}, {2, 1, 0}, {3, 4, 0}, 2.0, true,
                             GDX_CONICKIND_HYPERBOLA},
                    KindCase{"TiltedHyperbola", {0, 0, 0}, {1, 1, 1}, {0, 2, 3}, 1.5, true,
                             GDX_CONICKIND_HYPERBOLA},
                    KindCase{"QuarterCircle", {5, 0, 0}, {5, 5, 0}, {0, 5, 0}, kCos45, true,
                             GDX_CONICKIND_CIRCLE}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ConicAnalysis, QuarterCircleHasItsRadiusAndQuarterTurn)
{
    const Found c = Analyze(Quad({5, 0, 0}, {5, 5, 0}, {0, 5, 0}, kCos45));
    EXPECT_EQ(c.kind, GDX_CONICKIND_CIRCLE);
    EXPECT_NEAR(c.a, 5.0, 1e-12);
    EXPECT_NEAR(c.centre[0], 0.0, 1e-12);
    EXPECT_NEAR(c.centre[1], 0.0, 1e-12);
    EXPECT_EQ(c.start, 0.0);
    EXPECT_NEAR(c.end, kPi / 2, 1e-12);
}

// Degenerate curves are sorted out before any span is read.
TEST_F(ConicAnalysis, DegenerateCurvesGiveTheirKindsUnissued)
{
    struct Case {
        const char *name;
        db_ptr curve;
        gdx_ConicKind kind;
    };
    const Case cases[] = {
        {"points within the point tolerance", Quad({1, 1, 1}, {1.0002, 1, 1}, {1, 1.0003, 1}, 2.0), GDX_CONICKIND_POINT},
        {"straight forward run", Quad({0, 0, 0}, {1, 1, 0}, {3, 3, 0}, 0.7), GDX_CONICKIND_STRAIGHT},
        {"straight run folded back", Quad({0, 0, 0}, {2, 0, 0}, {1, 0, 0}, 1.0, false), GDX_CONICKIND_NONE},
        {"rational degree one", Nurb(1, {0, 0, 0.5, 1, 1}, {{0, 0, 0, 1}, {2, 2, 0, 2}, {4, 0, 0, 2}}, true),
         GDX_CONICKIND_NONE},
        {"cubic", Nurb(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, -1, 0, 1}, {3, 1, 0, 1}}, false),
         GDX_CONICKIND_NONE},
    };
    const int code = LastCode();
    for (const Case &k : cases) {
        const Found c = Analyze(k.curve);
        EXPECT_EQ(c.status, GDX_INVALIDNURBCONIC) << k.name;
        EXPECT_EQ(c.kind, k.kind) << k.name;
        EXPECT_TRUE(std::isfinite(c.a) && std::isfinite(c.b)) << k.name;
    }
    EXPECT_EQ(LastCode(), code);
}

// Two spans: of one ellipse they give the ellipse and the end of the second span; of two
// circles of different radii, no conic.
TEST_F(ConicAnalysis, SpansMustAgree)
{
    // The ellipse x = 4 cos s, y = 2 sin s over [0, pi], two quarter spans.
    const double w = kCos45;
    const db_ptr ellipse =
        Nurb(2, {0, 0, 0, 0.5, 0.5, 1, 1, 1},
             {{4, 0, 0, 1}, {4 * w, 2 * w, 0, w}, {0, 2, 0, 1}, {-4 * w, 2 * w, 0, w}, {-4, 0, 0, 1}}, true);
    const Found c = Analyze(ellipse);
    ASSERT_EQ(c.status, 0);
    EXPECT_EQ(c.kind, GDX_CONICKIND_ELLIPSE);
    EXPECT_NEAR(c.a, 4.0, 1e-12);
    EXPECT_NEAR(c.b, 2.0, 1e-12);
    EXPECT_NEAR(c.end - c.start, kPi, 1e-9);
    EXPECT_LT(Dist(ConicPoint(c, c.end), Vec3{-4, 0, 0}), 1e-9);
    for (int i = 0; i <= 100; ++i)
        EXPECT_LT(Residual(c, At(ellipse, i / 100.0)), 1e-9);

    // The parabola y = x^2 over [-1, 2] in two spans: one vertex, the end of the second.
    const db_ptr parabola = Nurb(2, {0, 0, 0, 0.5, 0.5, 1, 1, 1},
                                 {{-1, 1, 0, 1}, {-0.25, -0.5, 0, 1}, {0.5, 0.25, 0, 1}, {1.25, 1, 0, 1}, {2, 4, 0, 1}},
                                 false);
    const Found p = Analyze(parabola);
    ASSERT_EQ(p.status, 0);
    EXPECT_EQ(p.kind, GDX_CONICKIND_PARABOLA);
    EXPECT_NEAR(p.a, 0.25, 1e-12);
    EXPECT_LT(Dist(ConicPoint(p, p.start), Vec3{-1, 1, 0}), 1e-12);
    EXPECT_LT(Dist(ConicPoint(p, p.end), Vec3{2, 4, 0}), 1e-12);

    // A quarter of radius 1 followed by a quarter of radius 2, tangent where they meet.
    const db_ptr circles = Nurb(2, {0, 0, 0, 0.5, 0.5, 1, 1, 1},
                                {{1, 0, 0, 1}, {w, w, 0, w}, {0, 1, 0, 1}, {-2 * w, w, 0, w}, {-2, -1, 0, 1}}, true);
    const Found d = Analyze(circles);
    EXPECT_EQ(d.status, GDX_INVALIDNURBCONIC);
    EXPECT_EQ(d.kind, GDX_CONICKIND_NONE);
}

// A circle of several spans: its end from the curve's end point, a full turn when closed.
TEST_F(ConicAnalysis, CircleOfSeveralSpansEndsWhereTheCurveEnds)
{
    const double w = kCos45;
    const db_ptr three_quarters =
        Nurb(2, {0, 0, 0, 1, 1, 2, 2, 3, 3, 3},
             {{2, 0, 0, 1}, {2 * w, 2 * w, 0, w}, {0, 2, 0, 1}, {-2 * w, 2 * w, 0, w}, {-2, 0, 0, 1},
              {-2 * w, -2 * w, 0, w}, {0, -2, 0, 1}},
             true);
    const Found c = Analyze(three_quarters);
    EXPECT_EQ(c.kind, GDX_CONICKIND_CIRCLE);
    EXPECT_EQ(c.start, 0.0);
    EXPECT_NEAR(c.end, 1.5 * kPi, 1e-9);
    EXPECT_NEAR(c.a, 2.0, 1e-12);
}

// The analysis works on a copy: the curve keeps its knots and points.
TEST_F(ConicAnalysis, CurveIsNotChanged)
{
    const double w = kCos45;
    const db_ptr curve = Nurb(2, {0, 0, 0, 0.3, 1, 1, 1}, {{4, 0, 0, 1}, {4 * w, 2 * w, 0, w}, {0, 2, 0, 1}, {-1, 2, 0, 1}},
                              true);
    const auto *rec = Rec<gdx_nurb_curve>(curve);
    const std::vector<double> knots(rec->knots, rec->knots + rec->num_of_knots);
    const std::vector<double> pts(rec->ctrl_pts, rec->ctrl_pts + 4 * rec->num_of_ctrl_pts);
    Analyze(curve);
    EXPECT_EQ(std::vector<double>(rec->knots, rec->knots + rec->num_of_knots), knots);
    EXPECT_EQ(std::vector<double>(rec->ctrl_pts, rec->ctrl_pts + 4 * rec->num_of_ctrl_pts), pts);
}

// The conic records: their points are the analysis' conic at the same parameter.
TEST_F(ConicAnalysis, ConicRecordsFollowTheAnalysisParameters)
{
    struct Case {
        gdx_ConicKind kind;
        double a, b, start, end;
        Vec3 centre, axis1, axis2;
    };
    const Case cases[] = {
        {GDX_CONICKIND_PARABOLA, 0.5, 1.0, -1.5, 2.0, {1, 2, 3}, {0, 1, 0}, {-1, 0, 0}},
        {GDX_CONICKIND_ELLIPSE, 3.0, 1.0, 0.5, 5.5, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {GDX_CONICKIND_ELLIPSE, 3.0, 1.0, 4.0, 7.0, {1, -1, 2}, {0, 0, 1}, {1, 0, 0}},
        {GDX_CONICKIND_HYPERBOLA, 2.0, 0.5, -1.2, 0.9, {0, 1, 0}, {kCos45, kCos45, 0}, {0, 0, 1}},
    };
    for (const Case &k : cases) {
        Found c;
        c.kind = k.kind;
        c.a = k.a;
        c.b = k.b;
        const double *src[3] = {&k.centre.x, &k.axis1.x, &k.axis2.x};
        for (int i = 0; i < 3; ++i) {
            c.centre[i] = src[0][i];
            c.axis1[i] = src[1][i];
            c.axis2[i] = src[2][i];
        }
        gdx_conic *rec = nullptr;
        ASSERT_EQ(gdx__MakeConic(k.kind, c.centre, model_, c.axis1, c.axis2, k.a, k.b, k.start, k.end, &rec), 0);
        EXPECT_EQ(rec->crvtyp, k.kind);
        const db_ptr h = Store(rec);
        // The hyperbola's own parameter is an angle: its points are checked on the curve,
        // its ends at the hyperbolic parameters; the others run with the parameter.
        for (int i = 0; i <= 20; ++i) {
            const double s = k.start + (k.end - k.start) * i / 20;
            const Vec3 p = At(h, i / 20.0, GDX_NORMALISED);
            if (k.kind != GDX_CONICKIND_HYPERBOLA || i == 0 || i == 20) {
                EXPECT_LT(Dist(p, ConicPoint(c, s)), 1e-9) << k.kind << " " << i;
            }
            EXPECT_LT(Residual(c, p), 1e-9) << k.kind << " " << i;
        }
    }
    gdx_conic *rec = nullptr;
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    EXPECT_EQ(gdx__MakeConic(GDX_CONICKIND_CIRCLE, o, model_, x, y, 1, 1, 0, 1, &rec), GDX_BADDATA);
    EXPECT_EQ(rec, nullptr);
}

} // namespace
