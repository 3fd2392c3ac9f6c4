// Tests of the evaluators of arcs, conics, spline curves, polylines and offset curves
// against their closed forms and against central differences, with placement matrices,
// conic rotation, range checks and the normalised map; and of the conic-form routines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gdx_curve_support.h"
#include "gdx_eval_private.h"

namespace {

using namespace gdx_curve_test;

const double kPi = 3.14159265358979323846;

// A placement: rotation by 90 degrees about z, then a translation.
mth_Matrix34 QuarterTurn(double tx, double ty, double tz)
{
    // Three rows of four numbers, the translation last in each row, so x' = -y + tx and y' = x +
    // ty. The vector (1, 0, 0) lands on (tx, 1 + ty, tz).
    return {{0, -1, 0, tx, 1, 0, 0, ty, 0, 0, 1, tz}};
}
// Pass point as true for positions and false for derivatives: a derivative is a direction, so it
// takes the rotation but not the fourth column.
Vec3 Place(const mth_Matrix34 &m, const Vec3 &v, bool point)
{
    const double *a = m.m;
    return {a[0] * v.x + a[1] * v.y + a[2] * v.z + (point ? a[3] : 0),
            a[4] * v.x + a[5] * v.y + a[6] * v.z + (point ? a[7] : 0),
            a[8] * v.x + a[9] * v.y + a[10] * v.z + (point ? a[11] : 0)};
}
// Turns about the z axis through the origin, not about the centre of a conic, and leaves z alone.
Vec3 Rot2(double angle, const Vec3 &v)
{
    return {std::cos(angle) * v.x - std::sin(angle) * v.y, std::sin(angle) * v.x + std::cos(angle) * v.y, v.z};
}

// Central differences of entry k - 1 against entry k, k = 1 ... top.
void ExpectDifferences(int flags, db_ptr curve, double t, int top, double h, double rel)
{
    // Both t - h and t + h must lie in the curve's range, or the evaluation is refused and the
    // differences mean nothing. Callers therefore keep t at least h away from the ends.
    const auto c = CurveModel::Eval(flags, curve, t, top);
    const auto plus = CurveModel::Eval(flags, curve, t + h, top);
    const auto minus = CurveModel::Eval(flags, curve, t - h, top);
    for (int k = 1; k <= top; ++k) {
        const Vec3 fd = {(plus[k - 1].x - minus[k - 1].x) / (2 * h), (plus[k - 1].y - minus[k - 1].y) / (2 * h),
                         (plus[k - 1].z - minus[k - 1].z) / (2 * h)};
        // The tolerance grows with the size of this entry and the next one, so steep places are
        // not judged by an absolute bound. The top entry has no successor in the array, hence the
        // test on k < top.
        EXPECT_VEC_NEAR(c[k], fd, rel * (1 + Norm(c[k]) + (k < top ? Norm(c[k + 1]) : 0.0)))
            << "t " << t << " entry " << k;
    }
}

// ---- arcs ----

class ArcEval : public CurveModel {};

TEST_F(ArcEval, ClosedFormAndTheDerivativeCycle)
{
    // Centre (1, 2, 3), radius 2, angles from 0.3 to 2.5. The loop below takes both end angles
    // too, so the range check has to include its limits.
    const db_ptr arc = Arc(1.0, 2.0, 3.0, 2.0, 0.3, 2.5);
    for (double th : {0.3, 1.0, 2.0, 2.5}) {
        const auto e = Eval(0, arc, th, 6);
        const double c = std::cos(th), s = std::sin(th);
        EXPECT_VEC_NEAR(e[0], (Vec3{1 + 2 * c, 2 + 2 * s, 3}), 1e-15);
        EXPECT_VEC_NEAR(e[1], (Vec3{-2 * s, 2 * c, 0}), 1e-15);
        EXPECT_VEC_NEAR(e[2], (Vec3{-2 * c, -2 * s, 0}), 1e-15);
        EXPECT_VEC_NEAR(e[3], (Vec3{2 * s, -2 * c, 0}), 1e-15);
        // Entry 4 is the point less the centre and depth, and the cycle goes on.
        EXPECT_VEC_NEAR(e[4], (Vec3{e[0].x - 1.0, e[0].y - 2.0, 0.0}), 1e-15);
        // Derivatives of sine and cosine repeat after four steps. Entries 5 and 6 are compared for
        // equality, not closeness, so they must carry the same numbers as entries 1 and 2.
        EXPECT_VEC_EQ(e[5], e[1]);
        EXPECT_VEC_EQ(e[6], e[2]);
        for (int k = 1; k <= 6; ++k)
            EXPECT_EQ(e[k].z, 0.0);
    }
    // Near-zero cosines are exact.
    const db_ptr quarter = Arc(1.0, 2.0, 3.0, 2.0, 0.0, kPi);
    // In doubles cos(kPi / 2) is about 6.1e-17, and twice that is just enough to round 1 + 2c up
    // to the next double above 1. The equality therefore holds only if the evaluator takes such a
    // cosine as zero.
    EXPECT_VEC_EQ(Eval(0, quarter, kPi / 2, 0)[0], (Vec3{1.0, 4.0, 3.0}));
}

TEST_F(ArcEval, NormalisedParameterAndRange)
{
    const db_ptr arc = Arc(0, 0, 0, 1.0, 0.3, 2.5);
    // The normalised map is linear over the arc's angles: 0.3 + 0.5 * (2.5 - 0.3) = 1.4.
    EXPECT_VEC_NEAR(Eval(GDX_NORMALISED, arc, 0.5, 0)[0], (Vec3{std::cos(1.4), std::sin(1.4), 0}), 1e-15);
    // Normalised parameters within rounding of 0 or 1 must give the same values as the ends
    // themselves. The entry compared is a first derivative, which shows that it is taken with
    // respect to the angle and is not scaled by the length of the range.
    EXPECT_VEC_EQ(Eval(GDX_NORMALISED, arc, 1e-17, 1)[1], Eval(0, arc, 0.3, 1)[1]);
    EXPECT_VEC_EQ(Eval(GDX_NORMALISED, arc, 1 - 1e-16, 0)[0], Eval(0, arc, 2.5, 0)[0]);
    int status = 0;
    const auto e = Eval(0, arc, 2.6, 1, &status);
    EXPECT_EQ(status, GDX_PARMOUTOFRANGE);
    // No point of this unit arc has a coordinate beyond 1 in size, so 1e300 shows that a refused
    // call delivers no point.
    EXPECT_EQ(e[0].x, 1e300);
    Eval(GDX_NORMALISED, arc, 1.1, 0, &status);
    EXPECT_EQ(status, GDX_PARMOUTOFRANGE);
}

TEST_F(ArcEval, PlacementMovesThePointAndTurnsTheDerivatives)
{
    const mth_Matrix34 m = QuarterTurn(10, 20, 30);
    const db_ptr plain = Arc(1.0, 2.0, 3.0, 2.0, 0.0, kPi);
    const db_ptr placed = Arc(1.0, 2.0, 3.0, 2.0, 0.0, kPi, &m);
    for (double th : {0.0, 0.7, 2.0}) {
        const auto a = Eval(0, plain, th, 3);
        const auto b = Eval(0, placed, th, 3);
        // At th = 0 the plain point (3, 2, 3) goes to (-2 + 10, 3 + 20, 3 + 30) = (8, 23, 33),
        // while the first derivative (0, 2, 0) only turns, to (-2, 0, 0).
        EXPECT_VEC_NEAR(b[0], Place(m, a[0], true), 1e-14);
        for (int k = 1; k <= 3; ++k)
            EXPECT_VEC_NEAR(b[k], Place(m, a[k], false), 1e-14);
    }
}

// ---- conics ----

class ConicEval : public CurveModel {};

TEST_F(ConicEval, ParabolaClosedForm)
{
    // For a parabola the five coefficients c give x = c[2] * t^2 / 2 + c[0], y = c[2] * t + c[1]
    // and z = c[4]. With c[2] = 0.5, t = 1.5 gives x = 0.5625 + 1 and y = 0.75 + 2.
    const db_ptr parabola = Conic(GDX_CONIC_PARABOLA, {1.0, 2.0, 0.5, 0.0, 4.0}, -1.0, 2.0);
    for (double t : {-1.0, 0.0, 1.5}) {
        const auto e = Eval(0, parabola, t, 4);
        EXPECT_VEC_NEAR(e[0], (Vec3{0.25 * t * t + 1, 0.5 * t + 2, 4}), 1e-15);
        EXPECT_VEC_EQ(e[1], (Vec3{0.5 * t, 0.5, 0}));
        EXPECT_VEC_EQ(e[2], (Vec3{0.5, 0, 0}));
        // Entries above the second derivative are still written, as zeros, so a caller may ask for
        // more derivatives than the form has.
        EXPECT_VEC_EQ(e[3], (Vec3{0, 0, 0}));
        EXPECT_VEC_EQ(e[4], (Vec3{0, 0, 0}));
    }
}

TEST_F(ConicEval, EllipseClosedForm)
{
    // The layout differs from the parabola's: the first two coefficients are the half axes 3 and
    // 2, the next two the centre (1, -1), and the last is the depth.
    const db_ptr ellipse = Conic(GDX_CONIC_ELLIPSE, {3.0, 2.0, 1.0, -1.0, 0.5}, 0.0, 2 * kPi);
    for (double t : {0.0, 0.4, 2.0, 5.0}) {
        const auto e = Eval(0, ellipse, t, 5);
        const double c = std::cos(t), s = std::sin(t);
        EXPECT_VEC_NEAR(e[0], (Vec3{3 * c + 1, 2 * s - 1, 0.5}), 1e-15);
        EXPECT_VEC_NEAR(e[1], (Vec3{-3 * s, 2 * c, 0}), 1e-15);
        EXPECT_VEC_NEAR(e[2], (Vec3{-3 * c, -2 * s, 0}), 1e-15);
        EXPECT_VEC_NEAR(e[3], (Vec3{3 * s, -2 * c, 0}), 1e-15);
        EXPECT_VEC_NEAR(e[4], (Vec3{3 * c, 2 * s, 0}), 1e-15);
        // A tolerance of zero leaves no room for rounding: the fifth derivative has to repeat the
        // first exactly.
        EXPECT_VEC_NEAR(e[5], e[1], 0.0);
    }
}

TEST_F(ConicEval, HyperbolaClosedFormAndDifferences)
{
    const double c0 = 2.0, c1 = 1.5;
    // The form is x = c0 * sec t + 0.5, y = c1 * tan t + 0.25. The range [-1, 1] stays inside a
    // quarter turn either way, where the secant is finite.
    const db_ptr hyperbola = Conic(GDX_CONIC_HYPERBOLA, {c0, c1, 0.5, 0.25, -2.0}, -1.0, 1.0);
    for (double t : {-0.9, -0.3, 0.0, 0.5, 0.9}) {
        const auto e = Eval(0, hyperbola, t, 6);
        const double sec = 1 / std::cos(t), tn = std::tan(t);
        // Derivatives written with tan^2 = sec^2 - 1, independently of the evaluator's forms.
        EXPECT_VEC_NEAR(e[0], (Vec3{c0 * sec + 0.5, c1 * tn + 0.25, -2.0}), 1e-14);
        EXPECT_VEC_NEAR(e[1], (Vec3{c0 * sec * tn, c1 * sec * sec, 0}), 1e-13);
        EXPECT_VEC_NEAR(e[2], (Vec3{c0 * sec * (2 * sec * sec - 1), 2 * c1 * sec * sec * tn, 0}), 1e-12);
        EXPECT_VEC_NEAR(e[3], (Vec3{c0 * sec * tn * (6 * sec * sec - 1), 2 * c1 * sec * sec * (3 * sec * sec - 2), 0}),
                        1e-11);
        // The evaluator stops at the fourth derivative and returns zeros above it, although the
        // true derivatives go on: the fifth of 1.5 * tan t is 24 at t = 0.
        EXPECT_VEC_EQ(e[5], (Vec3{0, 0, 0}));
        EXPECT_VEC_EQ(e[6], (Vec3{0, 0, 0}));
        // This is the check on entry 4, which has no closed form above: it is compared with
        // differences of entry 3. The largest t, 0.9, leaves room for the step inside the range.
        ExpectDifferences(0, hyperbola, t, 4, 1e-5, 1e-6);
    }
}

TEST_F(ConicEval, RotationAndPlacement)
{
    const double coeffs[5] = {3.0, 2.0, 1.0, -1.0, 0.5};
    const db_ptr plain = Conic(GDX_CONIC_ELLIPSE, coeffs, 0.0, 6.0);
    // The optional angle after the range turns the conic about the origin in its own plane, so the
    // centre (1, -1) moves as well, to about (1.41, -0.12).
    const db_ptr turned = Conic(GDX_CONIC_ELLIPSE, coeffs, 0.0, 6.0, 0.7);
    const mth_Matrix34 m = QuarterTurn(1, 2, 3);
    const db_ptr placed = Conic(GDX_CONIC_ELLIPSE, coeffs, 0.0, 6.0, 0.7, &m);
    // Below ANGLE_TOL the conic is not turned at all.
    const db_ptr tiny = Conic(GDX_CONIC_ELLIPSE, coeffs, 0.0, 6.0, 1e-8);
    for (double t : {0.0, 1.0, 4.0}) {
        const auto a = Eval(0, plain, t, 3);
        const auto b = Eval(0, turned, t, 3);
        const auto c = Eval(0, placed, t, 3);
        const auto d = Eval(0, tiny, t, 3);
        for (int k = 0; k <= 3; ++k) {
            EXPECT_VEC_NEAR(b[k], Rot2(0.7, a[k]), 1e-14) << k;
            // The conic's own angle is applied first and the placement second. In the other order
            // the translation (1, 2, 3) would be turned too. Only entry 0 is a point and gets the
            // translation.
            EXPECT_VEC_NEAR(c[k], Place(m, Rot2(0.7, a[k]), k == 0), 1e-14) << k;
            // Equality proves that the small angle is skipped: turning the point (4, -1) at t = 0
            // by 1e-8 would shift its y by 4e-8.
            EXPECT_VEC_EQ(d[k], a[k]);
        }
    }
}

TEST_F(ConicEval, RangeInEitherOrderAndUnknownForms)
{
    // t1 < t0: the check takes [0.5, 2], the normalised map runs from t0 to t1.
    const db_ptr parabola = Conic(GDX_CONIC_PARABOLA, {0.0, 0.0, 2.0, 0.0, 0.0}, 2.0, 0.5);
    EXPECT_VEC_EQ(Eval(0, parabola, 1.0, 0)[0], (Vec3{1.0, 2.0, 0.0}));
    // The map gives 2 + 0.25 * (0.5 - 2) = 1.625. The derivative stays with respect to t; were it
    // scaled to the normalised parameter, it would carry a factor of -1.5.
    EXPECT_VEC_EQ(Eval(GDX_NORMALISED, parabola, 0.25, 1)[1], (Vec3{2 * 1.625, 2.0, 0.0}));
    EXPECT_VEC_EQ(Eval(GDX_NORMALISED, parabola, 0.0, 0)[0], Eval(0, parabola, 2.0, 0)[0]);
    int status = 0;
    Eval(0, parabola, 2.1, 0, &status);
    EXPECT_EQ(status, GDX_PARMOUTOFRANGE);
    Eval(0, parabola, 0.4, 0, &status);
    EXPECT_EQ(status, GDX_PARMOUTOFRANGE);
    // A form without values.
    const db_ptr odd = Conic(GDX_CONIC_POLYNOMIAL, {1, 1, 1, 1, 1}, 0.0, 1.0);
    // The stored curve is refused in this form, even for a parameter in range, whereas the
    // conic-form routine tested at the end accepts the same form with nine coefficients.
    const auto e = Eval(0, odd, 0.5, 1, &status);
    EXPECT_EQ(status, GDX_BADDATA);
    EXPECT_EQ(e[0].x, 1e300);
}

// ---- spline curves ----

class SplineEval : public CurveModel {
protected:
    // Two cubic segments over [1, 2] and [2, 4].
    void SetUp() override
    {
        CurveModel::SetUp();
        // Each segment holds four coefficients per axis, x then y then z, in rising powers of s,
        // the distance from the segment's start. At t = 2 the segments agree in x (2.5) and y
        // (1.25) but z drops from 3 to 2, so even the point shows which side was evaluated.
        coefs_ = {{1, 2, -1, 0.5, 0, 1, 0, 0.25, 3, 0, 1, -1}, {2.5, 1, 0, 2, 1.25, 1.5, 0.75, 0, 2, -1, 0, 0.5}};
        curve_ = Spline(3, {1.0, 2.0, 4.0}, coefs_);
    }
    // The k-th derivative of segment seg at s, summed term by term.
    Vec3 Expected(int seg, double s, int k) const
    {
        double v[3] = {0, 0, 0};
        for (int c = 0; c < 3; ++c)
            for (int i = k; i <= 3; ++i) {
                // The factor is i * (i - 1) * ... over k terms. For k = 2 the cubic term gives 3 *
                // 2 = 6 times s, and powers below k vanish, so the sum starts at i = k.
                double f = 1.0;
                for (int j = 0; j < k; ++j)
                    f *= i - j;
                v[c] += f * coefs_[seg][4 * c + i] * std::pow(s, i - k);
            }
        return {v[0], v[1], v[2]};
    }
    std::vector<std::vector<double>> coefs_;
    db_ptr curve_ = MDA_NULL_PTR;
};

TEST_F(SplineEval, SegmentsBreakpointsAndSides)
{
    struct Case {
        int flags;
        double t;
        int seg;
        double s;
    };
    // A breakpoint belongs to the segment that starts there unless either left flag is set. The
    // end t = 4 has no following segment, so it stays on the last one with or without the flag.
    // There s = 2, since s is not scaled to the segment's length.
    const Case cases[] = {
        {0, 1.0, 0, 0.0},          {0, 1.5, 0, 0.5}, {0, 2.0, 1, 0.0}, {GDX_LEFT_U, 2.0, 0, 1.0},
        {GDX_LEFT_V, 2.0, 0, 1.0}, {0, 3.0, 1, 1.0}, {0, 4.0, 1, 2.0}, {GDX_LEFT_U, 4.0, 1, 2.0},
    };
    for (const Case &c : cases) {
        const auto e = Eval(c.flags, curve_, c.t, 5);
        for (int k = 0; k <= 3; ++k)
            EXPECT_VEC_NEAR(e[k], Expected(c.seg, c.s, k), 1e-13) << "t " << c.t << " flags " << c.flags << " entry " << k;
        EXPECT_VEC_EQ(e[4], (Vec3{0, 0, 0}));
        EXPECT_VEC_EQ(e[5], (Vec3{0, 0, 0}));
    }
    // Half of the range [1, 4] is t = 2.5, which is s = 0.5 in the second segment.
    EXPECT_VEC_NEAR(Eval(GDX_NORMALISED, curve_, 0.5, 0)[0], Expected(1, 0.5, 0), 1e-13);
    int status = 0;
    Eval(0, curve_, 4.1, 0, &status);
    EXPECT_EQ(status, GDX_PARMOUTOFRANGE);
}

TEST_F(SplineEval, RawParametersWithinOnePeriod)
{
    void *record = nullptr;
    // The internal evaluator works on the locked record, so this test calls it directly and gets
    // past the range check that refuses 4.1 in the test above. The lock is held until the end.
    ASSERT_EQ(mda_Lock(0, curve_, &record), 0);
    const auto *rec = static_cast<const gdx_spline_curve *>(record);
    double out[3][3];
    // One quarter period beyond the end is the point one quarter period after the start.
    ASSERT_EQ(gdx__EvalSplineCurveAt(0, rec, 4.0 + 0.75, 2, out), 0);
    EXPECT_VEC_NEAR((Vec3{out[0][0], out[0][1], out[0][2]}), Expected(0, 0.75, 0), 1e-13);
    // The period is 3, so -0.5 wraps to 2.5, s = 0.5 in the second segment. The first derivative
    // is checked here, the point in the case above.
    ASSERT_EQ(gdx__EvalSplineCurveAt(0, rec, 1.0 - 1.5, 2, out), 0);
    EXPECT_VEC_NEAR((Vec3{out[1][0], out[1][1], out[1][2]}), Expected(1, 0.5, 1), 1e-13);
    // More than a period away: refused, never read from a segment before the first.
    for (double t : {4.0 + 3.5, 1.0 - 3.5, std::nan("")}) {
        // Clearing pending errors before each call makes the code read by LastCode belong to that
        // call and not to the previous round.
        mpm_DiscardPending(0);
        EXPECT_EQ(gdx__EvalSplineCurveAt(0, rec, t, 2, out), GDX_PARMOUTOFRANGE) << t;
        EXPECT_EQ(LastCode(), GDX_PARMOUTOFRANGE);
        // A refused call clears the output: the successful call before the loop left x = 3.25
        // here.
        EXPECT_EQ(out[0][0], 0.0);
    }
    EXPECT_EQ(mda_Unlock(0, curve_), 0);
}

TEST(SplineSegment, DerivativesAboveTheDegreeAreZero)
{
    // Rows are powers and columns are axes, so the first row is the constant point. This differs
    // from the spline fixture, which groups its coefficients by axis.
    const double coef[3][3] = {{1, 2, 3}, {-1, 0.5, 2}, {0.25, 1, -3}};
    double out[5][3];
    ASSERT_EQ(gdx__EvalSplineSegment(coef, 2, 2.0, 4, out), 0);
    // At s = 2 the y column gives 2 + 0.5 * 2 + 1 * 4 = 7 and a slope of 0.5 + 2 * 1 * 2 = 4.5.
    // All terms are exact in binary, which allows equality below.
    const double expect[5][3] = {{1 - 2 + 1, 2 + 1 + 4, 3 + 4 - 12}, {-1 + 1, 0.5 + 4, 2 - 12}, {0.5, 2, -6},
                                 {0, 0, 0}, {0, 0, 0}};
    for (int k = 0; k < 5; ++k)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(out[k][c], expect[k][c]) << k << "," << c;
    // Degree 0: the constant, and nothing above it.
    ASSERT_EQ(gdx__EvalSplineSegment(coef, 0, 5.0, 1, out), 0);
    EXPECT_EQ(out[0][1], 2.0);
    EXPECT_EQ(out[1][1], 0.0);
    // The array has three rows, so the degree must be refused before any coefficient is read by
    // it.
    EXPECT_EQ(gdx__EvalSplineSegment(coef, 31, 0.0, 0, out), GDX_MAXDEGEXCEEDED);
}

// ---- polylines ----

class PolylineEval : public CurveModel {};

TEST_F(PolylineEval, SegmentsVerticesAndSides)
{
    // Vertex i sits at t = i. The three edges have different directions, so the first derivative
    // tells which edge was used.
    const std::vector<Vec3> P = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {4, 2, 1}};
    const db_ptr poly = Polyline(P);
    auto diff = [&](int a, int b) { return Vec3{P[b].x - P[a].x, P[b].y - P[a].y, P[b].z - P[a].z}; };
    struct Case {
        int flags;
        double t;
        Vec3 point;
        int a, b;
    };
    // At the inner vertex t = 2 the derivative is (3, 0, 1) by default and (0, 2, 0) from the
    // left. At the first and last vertices there is one edge only, and the flag changes nothing.
    // Normalised 0.5 is t = 1.5, halfway along the second edge.
    const Case cases[] = {
        {0, 0.0, P[0], 0, 1},
        {0, 1.25, {1, 0.5, 0}, 1, 2},
        {0, 2.0, P[2], 2, 3},
        {GDX_LEFT_U, 2.0, P[2], 1, 2},
        {GDX_LEFT_V, 2.0, P[2], 2, 3}, // polylines read the u side only
        {0, 3.0, P[3], 2, 3},
        {GDX_LEFT_U, 3.0, P[3], 2, 3},
        {GDX_LEFT_U, 0.0, P[0], 0, 1},
        {GDX_NORMALISED, 0.5, {1, 1, 0}, 1, 2},
        {GDX_NORMALISED, 1e-17, P[0], 0, 1},
        {GDX_NORMALISED, 1 - 1e-16, P[3], 2, 3},
    };
    for (const Case &c : cases) {
        const auto e = Eval(c.flags, poly, c.t, 3);
        // Vertices and the normalised ends are hit exactly.
        const bool vertex = (c.flags & GDX_NORMALISED) ? c.t != 0.5 : c.t == std::floor(c.t);
        if (vertex)
            EXPECT_VEC_EQ(e[0], c.point) << "t " << c.t << " flags " << c.flags;
        else
            EXPECT_VEC_NEAR(e[0], c.point, 1e-15) << "t " << c.t << " flags " << c.flags;
        // Each edge spans one unit of t, so its derivative is simply the difference of its end
        // points, and normalised calls do not rescale it.
        EXPECT_VEC_EQ(e[1], diff(c.a, c.b)) << "t " << c.t << " flags " << c.flags;
        EXPECT_VEC_EQ(e[2], (Vec3{0, 0, 0}));
        EXPECT_VEC_EQ(e[3], (Vec3{0, 0, 0}));
    }
    int status = 0;
    Eval(0, poly, 3.5, 0, &status);
    EXPECT_EQ(status, GDX_PARMOUTOFRANGE);
}

TEST_F(PolylineEval, OnePointIsThatPoint)
{
    // With one vertex the range shrinks to t = 0 and there is no edge to take a direction from, so
    // derivatives are zero. Every normalised parameter maps to 0, and 0.5 as a raw parameter is
    // out of range.
    const db_ptr single = Polyline({{3, -2, 5}});
    for (int flags : {0, GDX_LEFT_U}) {
        const auto e = Eval(flags, single, 0.0, 2);
        EXPECT_VEC_EQ(e[0], (Vec3{3, -2, 5}));
        EXPECT_VEC_EQ(e[1], (Vec3{0, 0, 0}));
        EXPECT_VEC_EQ(e[2], (Vec3{0, 0, 0}));
    }
    EXPECT_VEC_EQ(Eval(GDX_NORMALISED, single, 1.0, 0)[0], (Vec3{3, -2, 5}));
    int status = 0;
    Eval(0, single, 0.5, 0, &status);
    EXPECT_EQ(status, GDX_PARMOUTOFRANGE);
}

// ---- offset curves ----

class OffsetEval : public CurveModel {};

TEST_F(OffsetEval, OffsetOfACircleIsAConcentricCircle)
{
    const db_ptr circle = Arc(0, 0, 0, 2.0, 0.0, 2 * kPi);
    // The arguments are the plane normal, the distance, the range and the base curve. The shift
    // goes along normal x tangent: at t = 0 that is z x y = -x, so a positive distance on this
    // circle points inwards and the radius becomes 2 - 0.5 = 1.5.
    const db_ptr offset = Offset({0, 0, 1}, 0.5, 0.5, 5.0, circle);
    for (double t : {0.5, 1.0, 3.0, 5.0}) {
        const auto e = Eval(0, offset, t, 6);
        const double c = std::cos(t), s = std::sin(t);
        EXPECT_VEC_NEAR(e[0], (Vec3{1.5 * c, 1.5 * s, 0}), 1e-14);
        EXPECT_VEC_NEAR(e[1], (Vec3{-1.5 * s, 1.5 * c, 0}), 1e-14);
        EXPECT_VEC_NEAR(e[2], (Vec3{-1.5 * c, -1.5 * s, 0}), 1e-14);
        EXPECT_VEC_NEAR(e[3], (Vec3{1.5 * s, -1.5 * c, 0}), 1e-14);
        // Offset derivatives are given up to the third; higher entries are zeros although a
        // circle's own derivatives never vanish.
        for (int k = 4; k <= 6; ++k)
            EXPECT_VEC_EQ(e[k], (Vec3{0, 0, 0}));
    }
    // The range is [t0, t1]; normalised parameters run over it.
    int status = 0;
    // The base circle covers 0.4, but the offset curve's own range starts at 0.5 and is the one
    // that counts.
    Eval(0, offset, 0.4, 0, &status);
    EXPECT_EQ(status, GDX_PARMOUTOFRANGE);
    EXPECT_VEC_NEAR(Eval(GDX_NORMALISED, offset, 0.5, 0)[0], (Vec3{1.5 * std::cos(2.75), 1.5 * std::sin(2.75), 0}),
                    1e-14);
}

TEST_F(OffsetEval, DerivativesOfAGeneralCurveMatchDifferences)
{
    // A planar cubic with non-uniform speed.
    const db_ptr base = Nurb(3, {0, 0, 0, 0, 1, 1, 1, 1},
                             {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, -1, 0, 1}, {4, 1, 0, 1}}, false);
    // The base lies in the plane z = 0, so the normal (0, 0, 1) is square to its tangent
    // everywhere. Its changing speed brings the derivatives of the unit tangent into play, which a
    // circle cannot test.
    const db_ptr offset = Offset({0, 0, 1}, 0.3, 0.0, 1.0, base);
    for (double t : {0.1, 0.35, 0.6, 0.9})
        ExpectDifferences(0, offset, t, 3, 1e-5, 1e-6);
    // The point lies at the offset distance, square to the tangent.
    const auto b = Eval(0, base, 0.35, 1);
    const auto o = Eval(0, offset, 0.35, 0);
    const Vec3 d = {o[0].x - b[0].x, o[0].y - b[0].y, o[0].z - b[0].z};
    EXPECT_NEAR(Norm(d), 0.3, 1e-14);
    EXPECT_NEAR(d.x * b[1].x + d.y * b[1].y, 0.0, 1e-13);
}

TEST_F(OffsetEval, AVanishingTangentIsRefused)
{
    // Equal end points make a line whose tangent is zero, so there is no direction to offset along
    // and the call reports that instead of dividing by zero.
    const db_ptr point = Line({1, 1, 0}, {1, 1, 0});
    const db_ptr offset = Offset({0, 0, 1}, 0.3, 0.0, 1.0, point);
    int status = 0;
    Eval(0, offset, 0.5, 1, &status);
    EXPECT_EQ(status, GDX_OFFSETISPNT);
}

// ---- conic forms ----

TEST(ConicForm, PolynomialAndConicPoints)
{
    // x = 1 + 2t + 3t^2, y = t, z = 5.
    const double poly[9] = {1, 2, 3, 0, 1, 0, 5, 0, 0};
    double p[3] = {9, 9, 9}, u[3] = {9, 9, 9};
    ASSERT_EQ(gdx__EvalConicForm(poly, 2, 2.0, p, GDX_CONIC_POLYNOMIAL), 0);
    EXPECT_EQ(p[0], 17.0);
    EXPECT_EQ(p[1], 2.0);
    EXPECT_EQ(p[2], 5.0);
    ASSERT_EQ(gdx__EvalConicFormTan(poly, 2, 2.0, p, u, GDX_CONIC_POLYNOMIAL), 0);
    // At t = 2 the slope is x' = 2 + 6 * 2 = 14 and y' = 1. The routine returns this tangent
    // scaled to length one, unlike the evaluators above, which keep the speed.
    const double len = std::sqrt(14.0 * 14.0 + 1.0);
    EXPECT_NEAR(u[0], 14.0 / len, 1e-15);
    EXPECT_NEAR(u[1], 1.0 / len, 1e-15);
    EXPECT_EQ(u[2], 0.0);

    const double ell[5] = {3.0, 2.0, 1.0, -1.0, 0.5};
    ASSERT_EQ(gdx__EvalConicFormTan(ell, 2, 0.4, p, u, GDX_CONIC_ELLIPSE), 0);
    EXPECT_NEAR(p[0], 3 * std::cos(0.4) + 1, 1e-15);
    EXPECT_NEAR(p[1], 2 * std::sin(0.4) - 1, 1e-15);
    EXPECT_EQ(p[2], 0.5);
    const Vec3 t = {-3 * std::sin(0.4), 2 * std::cos(0.4), 0};
    EXPECT_VEC_NEAR((Vec3{u[0], u[1], u[2]}), (Vec3{t.x / Norm(t), t.y / Norm(t), 0}), 1e-15);

    const double hyp[5] = {2.0, 1.5, 0.5, 0.25, -2.0};
    ASSERT_EQ(gdx__EvalConicFormTan(hyp, 2, 0.3, p, u, GDX_CONIC_HYPERBOLA), 0);
    EXPECT_NEAR(p[0], 2 / std::cos(0.3) + 0.5, 1e-15);
    EXPECT_NEAR(p[1], 1.5 * std::tan(0.3) + 0.25, 1e-15);
    const Vec3 h = {2 * std::tan(0.3) / std::cos(0.3), 1.5 / (std::cos(0.3) * std::cos(0.3)), 0};
    EXPECT_VEC_NEAR((Vec3{u[0], u[1], u[2]}), (Vec3{h.x / Norm(h), h.y / Norm(h), 0}), 1e-15);

    // A flat parabola has no tangent direction: the zero tangent comes back as it is.
    const double flat[5] = {1.0, 2.0, 0.0, 0.0, 3.0};
    // With c[2] = 0 both slopes are zero. The tangent is not divided by its zero length, which
    // would yield NaN, and the call still succeeds.
    ASSERT_EQ(gdx__EvalConicFormTan(flat, 2, 0.7, p, u, GDX_CONIC_PARABOLA), 0);
    EXPECT_EQ(p[0], 1.0);
    EXPECT_EQ(p[1], 2.0);
    EXPECT_EQ(p[2], 3.0);
    EXPECT_EQ(u[0], 0.0);
    EXPECT_EQ(u[1], 0.0);

    // Other forms leave both outputs alone.
    double q[3] = {7, 7, 7}, v[3] = {8, 8, 8};
    // An unknown form returns 0 here, so the return code alone does not tell a caller that the
    // outputs were set.
    EXPECT_EQ(gdx__EvalConicFormTan(ell, 2, 0.4, q, v, 9), 0);
    EXPECT_EQ(gdx__EvalConicForm(ell, 2, 0.4, q, 9), 0);
    EXPECT_EQ(q[0], 7.0);
    EXPECT_EQ(v[0], 8.0);
}

} // namespace
