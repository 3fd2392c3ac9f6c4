// Tests of the placement helpers: applying placements to points, directions and
// homogeneous points, composition, rigid inverses, comparison, determinants, rotations
// from angles and about an axis.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gdx.h"
#include "mpm.h"
#include "zox.h"

namespace {

// Checks the matrix helpers that placements are built from: making them from angles or an axis,
// applying them to plain and weighted points, composing, inverting and comparing them, and taking
// determinants. Expected values come from small hand-written versions of the same mathematics or
// from cases worked by hand, so an error in the library cannot hide in its own reference. Matrices
// hold three rows of four values, with the translation in places 3, 7 and 11. Each fixture test
// runs between the library's start and its shutdown.
constexpr double kPi = 3.141592653589793;
constexpr double kTol = 1e-12;

// Lays out nine row-major values and a translation as rows of four, so r[3] goes to m.m[4] and
// t[2] to m.m[11]. Nothing checks that the result is rigid, and several tests pass scales, shears
// and mirrors on purpose.
mth_Matrix34 Make(const double r[9], const double t[3])
{
    mth_Matrix34 m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m.m[4 * i + j] = r[3 * i + j];
        m.m[4 * i + 3] = t[i];
    }
    return m;
}

// R p + t written out by hand.
void Apply(const mth_Matrix34 &m, const double p[3], double out[3])
{
    // The result must not share storage with p: out[0] is written before p[0] is read again for
    // out[1].
    for (int i = 0; i < 3; ++i)
        out[i] = m.m[4 * i] * p[0] + m.m[4 * i + 1] * p[1] + m.m[4 * i + 2] * p[2] + m.m[4 * i + 3];
}

// The rotation of p by angle about the axis through c along d (Rodrigues' formula).
void Rodrigues(const double c[3], const double d[3], double angle, const double p[3], double out[3])
{
    // The axis may have any length except zero, which would divide by zero here; the zero axis is
    // therefore tested separately, without this reference.
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double k[3] = {d[0] / len, d[1] / len, d[2] / len};
    const double v[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
    const double kxv[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
    const double kv = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
    const double co = std::cos(angle), si = std::sin(angle);
    // With c at the origin, k = (0, 0, 1), v = (1, 0, 0) and a quarter turn, the cosine term
    // vanishes, k x v = (0, 1, 0) remains and k . v is 0, so x goes to y.
    for (int i = 0; i < 3; ++i)
        out[i] = c[i] + v[i] * co + kxv[i] * si + k[i] * kv * (1.0 - co);
}

// The do-while wrapper makes the three checks one statement, so the macro also works as the body
// of a loop without braces. The argument a is evaluated three times and should have no side
// effects.
#define EXPECT_VEC3_NEAR(a, b0, b1, b2, tol)                                                                 \
    do {                                                                                                     \
        EXPECT_NEAR((a)[0], (b0), (tol));                                                                    \
        EXPECT_NEAR((a)[1], (b1), (tol));                                                                    \
        EXPECT_NEAR((a)[2], (b2), (tol));                                                                    \
    } while (0)

// A general rigid placement: a rotation about a skew axis and a translation.
mth_Matrix34 SomeRigid()
{
    mth_Matrix34 m;
    const double c[3] = {0.3, -1.2, 2.0};
    // The axis is deliberately not of unit length and not along a coordinate axis, so no entry of
    // the rotation falls on a trivial value by luck.
    const double d[3] = {1.0, -2.0, 0.5};
    gdx__RotationMatrixAboutAxis(0, c, d, 1.1, &m);
    return m;
}

class Transform : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a library
    // that did not start.
    void SetUp() override { ASSERT_EQ(zox_Init(0), 0); }
    void TearDown() override { zox_Terminate(0); }
};

// ---- rotations from angles ----

struct AngleCase {
    // Angles are in radians about x, y and z; p is the point to turn, and expected its exact
    // image.
    const char *name;
    double ax, ay, az;
    double p[3];
    double expected[3];
};

TEST_F(Transform, QuarterTurnsAboutEachAxisAreRightHandedAndExact)
{
    // In floating point std::cos(kPi / 2) is about 6e-17 and not 0. The exact comparisons below
    // therefore hold only if the builder treats quarter turns specially.
    const double h = kPi / 2;
    const AngleCase cases[] = {
        {"z: x to y", 0, 0, h, {1, 0, 0}, {0, 1, 0}},
        {"z: y to -x", 0, 0, h, {0, 1, 0}, {-1, 0, 0}},
        {"x: y to z", h, 0, 0, {0, 1, 0}, {0, 0, 1}},
        {"x: z to -y", h, 0, 0, {0, 0, 1}, {0, -1, 0}},
        {"y: z to x", 0, h, 0, {0, 0, 1}, {1, 0, 0}},
        {"y: x to -z", 0, h, 0, {1, 0, 0}, {0, 0, -1}},
        // Rx Ry: z goes to x by Ry, and x stays under Rx (Ry Rx would give -y).
        {"x then y order", h, h, 0, {0, 0, 1}, {1, 0, 0}},
        // Ry Rz: x goes to y by Rz, and y stays under Ry (Rz Ry would give -z).
        {"y then z order", 0, h, h, {1, 0, 0}, {0, 1, 0}},
        {"half turn about z", 0, 0, kPi, {1, 2, 3}, {-1, -2, 3}},
    };
    for (const AngleCase &c : cases) {
        SCOPED_TRACE(c.name);
        mth_Matrix34 m;
        ASSERT_EQ(gdx__TransformFromAngles(0, c.ax, c.ay, c.az, 0, 0, 0, &m), 0);
        double out[1][3];
        const double in[1][3] = {{c.p[0], c.p[1], c.p[2]}};
        ASSERT_EQ(gdx__TransformPoints(0, 1, &m, in, out), 0);
        // Sines and cosines of quarter turns are exact.
        EXPECT_EQ(out[0][0], c.expected[0]);
        EXPECT_EQ(out[0][1], c.expected[1]);
        EXPECT_EQ(out[0][2], c.expected[2]);
    }
}

TEST_F(Transform, AnglesComposeAsRxRyRzWithTheTranslation)
{
    // No angle is a multiple of a quarter turn and all three differ in size, so a swapped order or
    // a wrong sign changes the result.
    const double ax = 0.4, ay = -0.9, az = 2.3;
    mth_Matrix34 m, x, y, z;
    ASSERT_EQ(gdx__TransformFromAngles(0, ax, ay, az, 1.5, -2.0, 0.25, &m), 0);
    gdx__TransformFromAngles(0, ax, 0, 0, 0, 0, 0, &x);
    gdx__TransformFromAngles(0, 0, ay, 0, 0, 0, 0, &y);
    gdx__TransformFromAngles(0, 0, 0, az, 0, 0, 0, &z);
    // Applying Rz, then Ry, then Rx, then the translation.
    const double p[3] = {0.7, -0.2, 1.9};
    // The three single rotations are applied one after the other by hand, Rz first, because the
    // rightmost factor of Rx Ry Rz acts first on a point.
    double a[3], b[3], c[3];
    Apply(z, p, a);
    Apply(y, a, b);
    Apply(x, b, c);
    double out[3];
    Apply(m, p, out);
    EXPECT_VEC3_NEAR(out, c[0] + 1.5, c[1] - 2.0, c[2] + 0.25, kTol);
    // Against the closed form of a single rotation about x.
    const double ex[9] = {1, 0, 0, 0, std::cos(ax), -std::sin(ax), 0, std::sin(ax), std::cos(ax)};
    // Fixes the sense of rotation, which the product check alone would not: a builder with every
    // sign reversed would still agree with itself. Entry (1, 2), m.m[6], must be -sin(0.4).
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(x.m[4 * i + j], ex[3 * i + j], 1e-15);
}

// ---- rotation about an axis ----

TEST_F(Transform, QuarterTurnAboutAVerticalAxisOffTheOrigin)
{
    // Relative to the axis point (1, 0, 0) the input (2, 0, 0) is (1, 0, 0); the quarter turn
    // makes it (0, 1, 0), and adding the axis point back gives (1, 1, 0).
    const double c[3] = {1, 0, 0};
    const double d[3] = {0, 0, 1};
    mth_Matrix34 m;
    ASSERT_EQ(gdx__RotationMatrixAboutAxis(0, c, d, kPi / 2, &m), 0);
    const double in[1][3] = {{2, 0, 0}};
    double out[1][3];
    gdx__TransformPoints(0, 1, &m, in, out);
    EXPECT_VEC3_NEAR(out[0], 1.0, 1.0, 0.0, 1e-15);
}

// One axis through c along d, where d need not be a unit vector, and an angle in radians of either
// sign and any size.
struct AxisCase {
    const char *name;
    double c[3];
    double d[3];
    double angle;
};

TEST_F(Transform, RotationAboutAnAxisMatchesRodrigues)
{
    // The cases along x leave d[1] and d[2] zero, and the nearly x case leaves them tiny, which
    // would break a method that divides by their length. The last angle, 7.5, exceeds a full turn
    // and amounts to about 1.217.
    const AxisCase cases[] = {
        {"skew axis", {1, -2, 0.5}, {1, 2, 3}, 0.7},
        {"skew axis, negative angle", {0, 0, 0}, {-0.3, 0.8, -0.1}, -2.4},
        {"along +x", {0, 1, 1}, {4, 0, 0}, 1.3},
        {"along -x", {0, 0, 0}, {-1, 0, 0}, kPi / 2},
        {"along y", {2, 0, -1}, {0, 3, 0}, 0.25},
        {"nearly x", {0.5, 0.5, 0.5}, {1, 1e-9, -1e-9}, 3.0},
        {"beyond a full turn", {1, 1, 1}, {1, 1, 1}, 7.5},
    };
    // The origin and the three unit points determine an affine map completely; the fifth point is
    // a further check with mixed coordinates.
    const double pts[][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-2.5, 3.25, 1.75}};
    for (const AxisCase &a : cases) {
        SCOPED_TRACE(a.name);
        mth_Matrix34 m;
        ASSERT_EQ(gdx__RotationMatrixAboutAxis(0, a.c, a.d, a.angle, &m), 0);
        for (const auto &p : pts) {
            double got[3], want[3];
            Apply(m, p, got);
            Rodrigues(a.c, a.d, a.angle, p, want);
            EXPECT_VEC3_NEAR(got, want[0], want[1], want[2], 1e-12);
        }
        // A determinant of 1 rules out a mirror or a scaling.
        EXPECT_NEAR(gdx__TransformDeterminant(&m), 1.0, 1e-12);
    }
}

TEST_F(Transform, TinyAngleAndZeroAxisGiveTheIdentity)
{
    const double c[3] = {1, 2, 3};
    const double d[3] = {0, 1, 0};
    const double zero[3] = {0, 0, 0};
    mth_Matrix34 m;
    // A value the identity does not hold, so a call that leaves the output untouched is noticed.
    m.m[0] = 42.0;
    ASSERT_EQ(gdx__RotationMatrixAboutAxis(0, c, d, 1e-14, &m), 0);
    EXPECT_EQ(gdx__MatrixEqual(0, &m, &gdx_IdentityTransform), 1);
    // The comparison above allows a tolerance; this one wants the identity bit for bit, with no
    // trace of about 1e-14 left in the rotation or the translation.
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(m.m[k], gdx_IdentityTransform.m[k]);

    // No axis to turn about: refused with a message, out the identity.
    m.m[0] = 42.0;
    EXPECT_EQ(gdx__RotationMatrixAboutAxis(0, c, zero, 1.0, &m), GDX_BADDATA);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(m.m[k], gdx_IdentityTransform.m[k]);
}

// ---- points, directions, inverse ----

TEST_F(Transform, DirectionsIgnoreTheTranslation)
{
    mth_Matrix34 m;
    // A quarter turn about z followed by a shift: (1, 0, 0) turns to (0, 1, 0) and lands on (10,
    // 21, 30) as a point, but stays (0, 1, 0) as a direction. The zero tolerances below hold
    // because all these values are exact.
    gdx__TransformFromAngles(0, 0, 0, kPi / 2, 10, 20, 30, &m);
    const double in[2][3] = {{1, 0, 0}, {0, 0, 2}};
    double pts[2][3], dirs[2][3];
    ASSERT_EQ(gdx__TransformPoints(0, 2, &m, in, pts), 0);
    ASSERT_EQ(gdx__TransformPoints(GDX_XFORM_DIRECTION, 2, &m, in, dirs), 0);
    EXPECT_VEC3_NEAR(pts[0], 10.0, 21.0, 30.0, 0.0);
    EXPECT_VEC3_NEAR(pts[1], 10.0, 20.0, 32.0, 0.0);
    EXPECT_VEC3_NEAR(dirs[0], 0.0, 1.0, 0.0, 0.0);
    EXPECT_VEC3_NEAR(dirs[1], 0.0, 0.0, 2.0, 0.0);
}

TEST_F(Transform, InverseFlagUndoesARigidPlacementInPlace)
{
    const mth_Matrix34 m = SomeRigid();
    double pts[3][3] = {{1, 2, 3}, {-4, 0.5, 2}, {0, 0, 0}};
    const double orig[3][3] = {{1, 2, 3}, {-4, 0.5, 2}, {0, 0, 0}};
    // Both passes use the same array: the inverse at the end of the first restores the points,
    // within rounding, for the second.
    for (int flags : {0, GDX_XFORM_DIRECTION}) {
        SCOPED_TRACE(flags);
        ASSERT_EQ(gdx__TransformPoints(flags, 3, &m, pts, pts), 0);
        // The forward image is R p (+ t): check one against the hand-written map.
        double want[3];
        Apply(m, orig[1], want);
        // The hand-written map always adds the translation, so it is taken off again for
        // directions.
        if (flags & GDX_XFORM_DIRECTION)
            for (int i = 0; i < 3; ++i)
                want[i] -= m.m[4 * i + 3];
        EXPECT_VEC3_NEAR(pts[1], want[0], want[1], want[2], kTol);
        // With input and output the same array, each point has to be read in full before its first
        // coordinate is overwritten.
        ASSERT_EQ(gdx__TransformPoints(flags | GDX_XFORM_INVERSE, 3, &m, pts, pts), 0);
        for (int k = 0; k < 3; ++k)
            EXPECT_VEC3_NEAR(pts[k], orig[k][0], orig[k][1], orig[k][2], kTol);
    }
}

TEST_F(Transform, NothingHappensForNoPointsAndMissingArraysAreRefused)
{
    const mth_Matrix34 m = SomeRigid();
    // Recognisable values that must survive the calls with a count of 0 or -3.
    double out[1][3] = {{7, 8, 9}};
    const double in[1][3] = {{1, 2, 3}};
    EXPECT_EQ(gdx__TransformPoints(0, 0, &m, in, out), 0);
    EXPECT_EQ(gdx__TransformPoints(0, -3, &m, in, out), 0);
    EXPECT_VEC3_NEAR(out[0], 7.0, 8.0, 9.0, 0.0);
    // Has to be checked before the refused call below, which records an error of its own.
    EXPECT_EQ(mpm_LastCode(), 0);
    EXPECT_EQ(gdx__TransformPoints(0, 1, &m, nullptr, out), GDX_BADDATA);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
    // Left without values because the call is expected to refuse before anything is read from it.
    double hom[1][4];
    EXPECT_EQ(gdx__TransformHomogPoints(0, 1, &m, 1, nullptr, hom), GDX_BADDATA);
    // A missing placement is the identity.
    ASSERT_EQ(gdx__TransformPoints(0, 1, nullptr, in, out), 0);
    EXPECT_VEC3_NEAR(out[0], 1.0, 2.0, 3.0, 0.0);
}

// ---- homogeneous points ----

TEST_F(Transform, HomogeneousPointsMoveWithTheirWeights)
{
    const mth_Matrix34 m = SomeRigid();
    // (w x, w y, w z, w) of the points (1, 2, 3) with weight 2, (-1, 0, 4) with weight
    // 0.5, and (2, 2, 2) with weight 1.
    const double cart[3][3] = {{1, 2, 3}, {-1, 0, 4}, {2, 2, 2}};
    const double w[3] = {2.0, 0.5, 1.0};
    // The three stored points are (2, 4, 6, 2), (-0.5, 0, 2, 0.5) and (2, 2, 2, 1).
    double in[3][4], out[3][4];
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 3; ++i)
            in[k][i] = w[k] * cart[k][i];
        in[k][3] = w[k];
    }
    ASSERT_EQ(gdx__TransformHomogPoints(0, 3, &m, 1, in, out), 0);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        double p[3];
        Apply(m, cart[k], p);
        // The translation has to be scaled by the weight as well: w (R p + t) equals R (w p) + w
        // t, so dividing by the unchanged weight gives back the moved point.
        EXPECT_VEC3_NEAR(out[k], w[k] * p[0], w[k] * p[1], w[k] * p[2], kTol);
        EXPECT_EQ(out[k][3], w[k]);
    }
    // As directions: R (w v), weights still kept; in place.
    double dirs[3][4];
    // Copies all twelve values, three points of four, since the next call overwrites its input.
    std::copy(&in[0][0], &in[0][0] + 12, &dirs[0][0]);
    ASSERT_EQ(gdx__TransformHomogPoints(GDX_XFORM_DIRECTION, 3, &m, 1, dirs, dirs), 0);
    for (int k = 0; k < 3; ++k) {
        double p[3];
        // Reads only the first three stored values, which already carry the weight, and adds the
        // translation unscaled; subtracting m.m[3], m.m[7] and m.m[11] leaves R (w v).
        Apply(m, in[k], p);
        EXPECT_VEC3_NEAR(dirs[k], p[0] - m.m[3], p[1] - m.m[7], p[2] - m.m[11], kTol);
        EXPECT_EQ(dirs[k][3], w[k]);
    }
}

TEST_F(Transform, NonRationalPointsAreTransformedAsStored)
{
    // A curve that is not rational carries its stored values as the point: the fourth
    // value does not scale the translation.
    mth_Matrix34 m;
    // A pure shift by 5 along x, so the first coordinate alone tells how the fourth value was
    // used.
    gdx__TransformFromAngles(0, 0, 0, 0, 5, 0, 0, &m);
    const double in[1][4] = {{1, 2, 3, 2}};
    double out[1][4];
    ASSERT_EQ(gdx__TransformHomogPoints(0, 1, &m, 0, in, out), 0);
    // 1 + 5, where scaling the shift by the fourth value would give 11.
    EXPECT_EQ(out[0][0], 6.0);
    EXPECT_EQ(out[0][1], 2.0);
    EXPECT_EQ(out[0][2], 3.0);
    EXPECT_EQ(out[0][3], 2.0);
    // Rational: the translation is scaled by the weight.
    ASSERT_EQ(gdx__TransformHomogPoints(0, 1, &m, 1, in, out), 0);
    // 1 + 2 * 5 = 11: the point x = 1 / 2 moves to 5.5, and 5.5 times the weight 2 is 11.
    EXPECT_EQ(out[0][0], 11.0);
    // Weight 0, a point at infinity: only the linear part acts, no division by zero.
    const double inf[1][4] = {{1, 2, 3, 0}};
    ASSERT_EQ(gdx__TransformHomogPoints(0, 1, &m, 1, inf, out), 0);
    EXPECT_VEC3_NEAR(out[0], 1.0, 2.0, 3.0, 0.0);
    EXPECT_EQ(out[0][3], 0.0);
}

// ---- composition, inverse, comparison, determinant ----

TEST_F(Transform, CompositionEqualsApplyingOneAfterTheOther)
{
    const mth_Matrix34 a = SomeRigid();
    const double r[9] = {2, 0.5, 0, -1, 1, 3, 0.25, 0, -2};
    const double t[3] = {1, -1, 4};
    const mth_Matrix34 b = Make(r, t); // not rigid: composition is general
    const double p[3] = {0.5, -3, 2};
    double bp[3], abp[3];
    Apply(b, p, bp);
    // The reference applies b first and then a, which fixes the meaning of the argument order in
    // the composition.
    Apply(a, bp, abp);

    mth_Matrix34 ab;
    ASSERT_EQ(gdx__ComposePlacement(0, &a, &b, &ab), 0);
    double got[3];
    Apply(ab, p, got);
    EXPECT_VEC3_NEAR(got, abp[0], abp[1], abp[2], kTol);

    // The output may be either input.
    mth_Matrix34 a2 = a, b2 = b;
    // Working on copies keeps a and b intact for the second call and for the checks further down.
    // Writing each entry straight into the output would spoil an input still being read.
    ASSERT_EQ(gdx__ComposePlacement(0, &a2, &b, &a2), 0);
    ASSERT_EQ(gdx__ComposePlacement(0, &a, &b2, &b2), 0);
    EXPECT_EQ(gdx__MatrixEqual(0, &a2, &ab), 1);
    EXPECT_EQ(gdx__MatrixEqual(0, &b2, &ab), 1);

    // A missing placement is the identity on either side.
    mth_Matrix34 c;
    ASSERT_EQ(gdx__ComposePlacement(0, nullptr, &b, &c), 0);
    EXPECT_EQ(gdx__MatrixEqual(0, &c, &b), 1);
    ASSERT_EQ(gdx__ComposePlacement(0, &a, nullptr, &c), 0);
    EXPECT_EQ(gdx__MatrixEqual(0, &c, &a), 1);
}

TEST_F(Transform, RigidInverseComposedWithThePlacementIsTheIdentity)
{
    const mth_Matrix34 m = SomeRigid();
    mth_Matrix34 inv, left, right;
    ASSERT_EQ(gdx__InvertRigidTransform(0, &m, &inv), 0);
    // Both orders are tried, because an error in the inverse's translation has to show on either
    // side.
    gdx__ComposePlacement(0, &inv, &m, &left);
    gdx__ComposePlacement(0, &m, &inv, &right);
    EXPECT_EQ(gdx__MatrixEqual(0, &left, &gdx_IdentityTransform), 1);
    EXPECT_EQ(gdx__MatrixEqual(0, &right, &gdx_IdentityTransform), 1);
    // In place, and the inverse of a translation by hand.
    mth_Matrix34 n = m;
    ASSERT_EQ(gdx__InvertRigidTransform(0, &n, &n), 0);
    EXPECT_EQ(gdx__MatrixEqual(0, &n, &inv), 1);
    mth_Matrix34 shift;
    gdx__TransformFromAngles(0, 0, 0, kPi / 2, 1, 2, 3, &shift);
    gdx__InvertRigidTransform(0, &shift, &shift);
    // R^T = rotation by -90 degrees about z; -R^T t = -(2, -1, 3).
    const double r[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    const double t[3] = {-2, 1, -3};
    const mth_Matrix34 want = Make(r, t);
    // Exact equality is possible because the quarter turn is exact. A negated zero does no harm,
    // since -0.0 compares equal to 0.0.
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(shift.m[k], want.m[k]) << k;
}

TEST_F(Transform, MatrixEqualWithinTheZeroTolerance)
{
    const mth_Matrix34 a = SomeRigid();
    mth_Matrix34 close = a, far = a, moved = a, nan = a;
    // Place 5 belongs to the rotation and place 7 to the translation, so the direction flag may
    // hide the second change but not the first. A change of 0.5e-13 must pass and one of 1e-12
    // must not, so the tolerance lies between them.
    close.m[5] += 0.5e-13;
    far.m[5] += 1e-12;
    moved.m[7] += 1.0;
    // Every ordered comparison with a NaN is false, so a test that only looks for a difference
    // above the tolerance would call these matrices equal.
    nan.m[2] = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        int flags;
        const mth_Matrix34 *x, *y;
        int expected;
    } cases[] = {
        {"both null", 0, nullptr, nullptr, 1},
        {"null and a matrix", 0, nullptr, &a, 0},
        {"a matrix and null", 0, &a, nullptr, 0},
        {"identical", 0, &a, &a, 1},
        {"within tolerance", 0, &a, &close, 1},
        {"beyond tolerance", 0, &a, &far, 0},
        {"translation differs", 0, &a, &moved, 0},
        {"translation ignored", GDX_XFORM_DIRECTION, &a, &moved, 1},
        {"rotation still compared", GDX_XFORM_DIRECTION, &a, &far, 0},
        {"not a number", 0, &a, &nan, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(gdx__MatrixEqual(c.flags, c.x, c.y), c.expected) << c.name;
}

TEST_F(Transform, DeterminantOfRotationsMirrorsAndScales)
{
    // The determinants follow by hand: 2 * 3 * 4 = 24 for the scale, 1 * 1 - 5 * 0 = 1 for the
    // shear and -1 for the swap of two axes. All three carry a translation, which must not count.
    const double scale[9] = {2, 0, 0, 0, 3, 0, 0, 0, 4};
    const double shear[9] = {1, 5, 0, 0, 1, 0, 0, 0, 1};
    const double swap[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
    const double t[3] = {7, 8, 9};
    const mth_Matrix34 s = Make(scale, t), h = Make(shear, t), w = Make(swap, t), r = SomeRigid();
    mth_Matrix34 turned;
    gdx__ComposePlacement(0, &r, &gdx_HalfTurnXTransform, &turned);
    EXPECT_NEAR(gdx__TransformDeterminant(&r), 1.0, 1e-14);
    EXPECT_EQ(gdx__TransformDeterminant(&gdx_IdentityTransform), 1.0);
    EXPECT_EQ(gdx__TransformDeterminant(&gdx_HalfTurnXTransform), 1.0); // two axes flipped: a half turn
    EXPECT_NEAR(gdx__TransformDeterminant(&turned), 1.0, 1e-14);
    EXPECT_EQ(gdx__TransformDeterminant(&w), -1.0);
    EXPECT_EQ(gdx__TransformDeterminant(&s), 24.0);
    EXPECT_EQ(gdx__TransformDeterminant(&h), 1.0);
    EXPECT_EQ(gdx__TransformDeterminant(nullptr), 1.0);
    mth_Matrix34 refl = r;
    // Places 0, 4 and 8 form the first column; negating one column flips the sign of the
    // determinant and keeps its size.
    for (int i = 0; i < 3; ++i)
        refl.m[4 * i] = -refl.m[4 * i]; // mirror in the first axis before r
    EXPECT_NEAR(gdx__TransformDeterminant(&refl), -1.0, 1e-14);
}

TEST_F(Transform, HalfTurnMapsYAndZToTheirNegatives)
{
    const double in[1][3] = {{1, 2, 3}};
    double out[1][3];
    gdx__TransformPoints(0, 1, &gdx_HalfTurnXTransform, in, out);
    EXPECT_VEC3_NEAR(out[0], 1.0, -2.0, -3.0, 0.0);
}

} // namespace
