// Tests of the math module's catalog and its vector and angle primitives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "mpm.h"
#include "mth.h"
#include "zox.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- catalog ----

TEST(MthCatalog, HoldsTheTwelveMessagesWithTheirExactTexts)
{
    // The rows stand in the order of the codes, because the loop below derives each code from its
    // index. kind is 2 for NOMEMORY and 1 for the others.
    struct Row {
        int32_t code;
        const char *name;
        int kind;
        const char *text;
    };
    const Row rows[] = {
        {MTH_COLINEARPLANEPNTS, "COLINEARPLANEPNTS", 1,
         " All the plane points are collinear - plane matrix can not be defined\n"},
        {MTH_NOMEMORY, "NOMEMORY", 2, " No more memory available\n"},
        {MTH_SAMEPOINT, "SAMEPOINT", 1, " Point to add to list is the same as a point already in the list\n"},
        {MTH_PARALLELLINES, "PARALLELLINES", 1, " Intersection lines are parallel\n"},
        {MTH_SINGULAREQS, "SINGULAREQS", 1, " A singular system of equations occurred.\n"},
        {MTH_INVALID_RANGE, "INVALID_RANGE", 1, " The given range is either negative or zero\n"},
        {MTH_INVALID_OPT, "INVALID_OPT", 1, " The option is not valid\n"},
        {MTH_MINMAX, "MINMAX", 1, " The minimum value is not smaller than the maximum value\n"},
        {MTH_SINGULAR_MATRIX, "SINGULAR_MATRIX", 1, " The singular matrix found.\n"},
        {MTH_ORIGIN_POINT, "ORIGIN_POINT", 1, " The point is at the origin or on an axis.\n"},
        {MTH_SELFINTERSECT_LOOP, "SELFINTERSECT_LOOP", 1, " A self-intersecting loop found.\n"},
        {MTH_ORIGIN_CROSSING, "ORIGIN_CROSSING", 1, " A curve crossing the origin.\n"},
    };
    EXPECT_EQ(mth_Catalog.id, 11);
    EXPECT_STREQ(mth_Catalog.tag, "MTH");
    ASSERT_EQ(mth_Catalog.count, 12);
    for (int i = 0; i < 12; ++i) {
        const Row &r = rows[i];
        SCOPED_TRACE(r.name);
        // The upper part of a code is the module id, 0xB = 11, and the lower 16 bits count from 1.
        // Row 0 is therefore 0xB0001 and row 11 is 0xB000C; moving an entry would change its code.
        EXPECT_EQ(r.code, 0xB0000 + i + 1);
        const zox_MsgName &entry = mth_Catalog.names[i];
        EXPECT_STREQ(entry.name, r.name);
        EXPECT_EQ(entry.kind, r.kind);
        // The text is reached through text_index and not by the entry's own position, so names and
        // texts may be stored in different orders.
        EXPECT_STREQ(mth_Catalog.texts[entry.text_index], r.text);
    }
    // These two statuses have no catalog entry; their low parts, 0xFFFF and 0xFFFE, lie far from
    // the numbers 1 to 12.
    EXPECT_EQ(MTH_ZERO_DIVISOR, 0xBFFFF);
    EXPECT_EQ(MTH_ZERO_VECTOR, 0xBFFFE);
}

TEST(MthCatalog, RegisterFillsTheModuleSlot)
{
    // The registry is global and may already be filled by an earlier start of the core. Clearing
    // the slot makes sure that the values below come from this call.
    std::memset(&zox_CatalogRegistry[MTH_MODULE_ID], 0, sizeof(zox_MsgCatalog));
    EXPECT_EQ(mth_Register(0), 0);
    const zox_MsgCatalog &slot = zox_CatalogRegistry[MTH_MODULE_ID];
    EXPECT_EQ(slot.id, MTH_MODULE_ID);
    EXPECT_EQ(slot.count, 12);
    EXPECT_STREQ(slot.tag, "MTH");
    EXPECT_STREQ(slot.texts[slot.names[8].text_index], " The singular matrix found.\n");
}

TEST(MthCatalog, CoreStartRegistersTheCatalog)
{
    zox_Init(0);
    EXPECT_EQ(zox_CatalogRegistry[MTH_MODULE_ID].count, 12);
    EXPECT_STREQ(zox_CatalogRegistry[MTH_MODULE_ID].tag, "MTH");
    zox_Terminate(0);
}

// ---- sums ----

TEST(MthVectors, DistancesLengthsAndDots)
{
    const double a[4] = {1.0, 2.0, 3.0, 4.0};
    // The first two components differ by 3 and 4 and the others not at all, so the distance is 5
    // in two dimensions as well as in three.
    const double b[4] = {4.0, 6.0, 3.0, 4.0};
    EXPECT_DOUBLE_EQ(mth_Distance(3, a, b), 5.0);
    EXPECT_DOUBLE_EQ(mth_DistanceSq(3, a, b), 25.0);
    EXPECT_DOUBLE_EQ(mth_Distance(2, a, b), 5.0);
    EXPECT_DOUBLE_EQ(mth_Length(2, a), std::sqrt(5.0));
    EXPECT_DOUBLE_EQ(mth_Length(4, a), std::sqrt(30.0));
    EXPECT_DOUBLE_EQ(mth_Dot(4, a, b), 4.0 + 12.0 + 9.0 + 16.0);
    // A count of zero or less means an empty sum and gives 0.0.
    for (int n : {0, -3}) {
        EXPECT_EQ(mth_Distance(n, a, b), 0.0);
        EXPECT_EQ(mth_DistanceSq(n, a, b), 0.0);
        EXPECT_EQ(mth_Length(n, a), 0.0);
        EXPECT_EQ(mth_Dot(n, a, b), 0.0);
    }
}

TEST(MthVectors, CrossProductIsRightHandedAndSafeInPlace)
{
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    double out[3];
    mth_Cross(x, y, out);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(out[2], 1.0);

    const double a[3] = {2, -1, 3}, b[3] = {0.5, 4, -2};
    // (a1 b2 - a2 b1, a2 b0 - a0 b2, a0 b1 - a1 b0)
    const double expect[3] = {-1 * -2 - 3 * 4, 3 * 0.5 - 2 * -2, 2 * 4 - -1 * 0.5};
    mth_Cross(a, b, out);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(out[i], expect[i]);
    EXPECT_NEAR(mth_Dot(3, out, a), 0.0, 1e-12);
    EXPECT_NEAR(mth_Dot(3, out, b), 0.0, 1e-12);

    // Here the result overwrites the first operand. The later components still need the old c[0],
    // so the function must have read its inputs before it writes.
    double c[3] = {2, -1, 3};
    mth_Cross(c, b, c);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(c[i], expect[i]);
    // The same for the second operand, which is needed just as long.
    double d[3] = {0.5, 4, -2};
    mth_Cross(a, d, d);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(d[i], expect[i]);
}

TEST(MthVectors, ElementwiseArithmeticInPlaceAndForEmptyVectors)
{
    const double a[3] = {1, 2, 3}, b[3] = {10, 20, 30};
    double out[3];
    mth_Add(3, a, b, out);
    EXPECT_EQ(out[0], 11.0);
    EXPECT_EQ(out[2], 33.0);
    mth_Sub(3, a, b, out);
    EXPECT_EQ(out[1], -18.0);
    // mth_Sub gives a - b and mth_SubRev gives b - a: 2 - 20 = -18 against 20 - 2 = 18.
    mth_SubRev(3, a, b, out);
    EXPECT_EQ(out[1], 18.0);
    mth_Scale(3, a, -2.0, out);
    EXPECT_EQ(out[2], -6.0);

    double v[3] = {1, 2, 3};
    // All three arguments are the same array: v becomes (2, 4, 6), and the subtraction below turns
    // it into b - v = (8, 16, 24).
    mth_Add(3, v, v, v);
    EXPECT_EQ(v[2], 6.0);
    mth_Sub(3, b, v, v);
    EXPECT_EQ(v[0], 8.0);
    EXPECT_EQ(v[2], 24.0);

    // With a count of zero or less nothing may be written, so the 7 stays.
    double keep[3] = {7, 7, 7};
    mth_Add(0, a, b, keep);
    mth_Sub(-1, a, b, keep);
    mth_SubRev(0, a, b, keep);
    mth_Scale(0, a, 3.0, keep);
    EXPECT_EQ(keep[0], 7.0);
}

TEST(MthVectors, DivRefusesZeroAndNotANumberDivisors)
{
    const double a[2] = {3.0, -6.0};
    double out[2] = {9.0, 9.0};
    EXPECT_EQ(mth_Div(2, a, 3.0, out), 0);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[1], -2.0);
    // The tolerance itself is not below the tolerance.
    EXPECT_EQ(mth_Div(2, a, 1e-13, out), 0);
    EXPECT_DOUBLE_EQ(out[0], 3e13);

    // The tolerance applies to the size of the divisor, so small negative values are refused too.
    // NaN needs its own care: every comparison with it is false, and a plain test for "smaller
    // than the tolerance" would let it pass.
    for (double s : {1e-14, -1e-14, 0.0, -0.0, kNaN}) {
        SCOPED_TRACE(s);
        double untouched[2] = {9.0, 9.0};
        EXPECT_EQ(mth_Div(2, a, s, untouched), MTH_ZERO_DIVISOR);
        EXPECT_EQ(untouched[0], 9.0);
        EXPECT_EQ(untouched[1], 9.0);
    }
}

TEST(MthVectors, NormalizeSnapsToAnAxisOnlyWithOneSignificantComponent)
{
    struct Case {
        int n;
        double v[4];
        int status;
        double out[4];
        bool exact;
    };
    const double h = std::sqrt(0.5);
    // In the first row 1e-14 counts as zero, so 3 is the only significant component and the result
    // is exactly (0, 1, 0). Rows without a significant component return MTH_ZERO_VECTOR, and the
    // output then holds the input unchanged. Rows marked exact are compared bit for bit in value,
    // the others within 1e-15.
    const Case cases[] = {
        {3, {0, 3, 1e-14}, 0, {0, 1, 0}, true},
        {3, {0, 0, -5}, 0, {0, 0, -1}, true},
        {4, {0, 0, 0, 2}, 0, {0, 0, 0, 1}, true},
        {3, {1, 1, 0}, 0, {h, h, 0}, false},
        {2, {3, -4}, 0, {0.6, -0.8}, false},
        {3, {1e-14, 0, 0}, MTH_ZERO_VECTOR, {1e-14, 0, 0}, true},
        {3, {0, 0, 0}, MTH_ZERO_VECTOR, {0, 0, 0}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.v[0] + 10 * c.v[1] + 100 * c.v[2]);
        // The array is always four long and filled with -7, so the element after the n-th shows
        // whether the function wrote too far.
        double out[4] = {-7, -7, -7, -7};
        EXPECT_EQ(mth_Normalize(c.n, c.v, out), c.status);
        for (int i = 0; i < c.n; ++i) {
            if (c.exact) {
                EXPECT_EQ(out[i], c.out[i]) << i;
            } else {
                EXPECT_NEAR(out[i], c.out[i], 1e-15) << i;
            }
        }
        if (c.n < 4) {
            EXPECT_EQ(out[c.n], -7.0); // nothing written past n
        }
    }
    // (1, 1, 0) keeps both components: no snap when two are significant.
    double v[3] = {1, 1, 0};
    ASSERT_EQ(mth_Normalize(3, v, v), 0);
    EXPECT_NE(v[0], 1.0);
    EXPECT_NEAR(mth_Length(3, v), 1.0, 1e-15);
    // A small but significant component is not zeroed.
    const double w[3] = {1.0, 5e-13, 0.0};
    double o[3];
    ASSERT_EQ(mth_Normalize(3, w, o), 0);
    EXPECT_GT(o[1], 0.0);
}

TEST(MthVectors, FirstDiffAndCoincidence)
{
    const double a[3] = {1, 2, 3};
    // 1e-14 lies within the zero tolerance and counts as equal, while the 1e-12 in diff2 counts as
    // a difference and gives index 2.
    const double same[3] = {1, 2 + 1e-14, 3};
    const double diff2[3] = {1, 2, 3 + 1e-12};
    const double diff0[3] = {1.5, 9, 9};
    EXPECT_EQ(mth_FirstDiff(3, a, a), -1);
    EXPECT_EQ(mth_FirstDiff(3, a, same), -1);
    EXPECT_EQ(mth_FirstDiff(3, a, diff2), 2);
    EXPECT_EQ(mth_FirstDiff(3, a, diff0), 0);
    EXPECT_EQ(mth_FirstDiff(0, a, diff0), -1);

    const double p[2] = {0, 0}, q[2] = {3, 4};
    // The distance is exactly 5 and the tolerance is inclusive; this is also why a point coincides
    // with itself at tolerance 0.
    EXPECT_EQ(mth_IsCoincident(0, 5.0, 2, p, q), 1);
    EXPECT_EQ(mth_IsCoincident(0, 4.999, 2, p, q), 0);
    EXPECT_EQ(mth_IsCoincident(0, 0.0, 2, q, q), 1);
}

TEST(MthVectors, IsEqualRelMeasuresAgainstTheLongerVector)
{
    struct Case {
        double a[2], b[2], rel;
        int expect;
    };
    // The difference is divided by the longer length m: for 1 and 1.001 it is about 0.000999,
    // which passes 1e-2 and fails 1e-4. The row with 0.5 against zero at 0.6 passes although the
    // ratio is 1, because m itself is below rel.
    const Case cases[] = {
        {{1, 0}, {1.001, 0}, 1e-2, 1},
        {{1, 0}, {1.001, 0}, 1e-4, 0},
        {{100, 0}, {100, 0.5}, 6e-3, 1}, // 0.5 / 100.00125
        {{100, 0}, {100, 0.5}, 4e-3, 0},
        {{1e-14, 0}, {0, -1e-14}, 1e-9, 1}, // both within the zero tolerance
        {{0.5, 0}, {0, 0}, 0.6, 1},         // the longer length itself below rel
        {{0.5, 0}, {0, 0}, 0.4, 0},
        {{2, 0}, {-2, 0}, 1.9, 0}, // |a - b| / m = 2
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rel);
        EXPECT_EQ(mth_IsEqualRel(2, c.a, c.b, c.rel), c.expect);
        // Swapping the vectors must not change the answer, since the longer one sets the scale
        // whichever side it is on.
        EXPECT_EQ(mth_IsEqualRel(2, c.b, c.a, c.rel), c.expect);
    }
}

TEST(MthVectors, CosAngleIsClampedAndZeroForZeroVectors)
{
    const double zero[3] = {0, 0, 0}, x[3] = {2, 0, 0}, y[3] = {0, 3, 0}, nx[3] = {-5, 0, 0};
    const double d[3] = {1, 1, 0};
    EXPECT_EQ(mth_CosAngle(zero, x, 3), 0.0);
    EXPECT_EQ(mth_CosAngle(x, zero, 3), 0.0);
    EXPECT_EQ(mth_CosAngle(x, y, 3), 0.0);
    EXPECT_EQ(mth_CosAngle(x, x, 3), 1.0);
    EXPECT_EQ(mth_CosAngle(x, nx, 3), -1.0);
    EXPECT_NEAR(mth_CosAngle(x, d, 3), std::sqrt(0.5), 1e-15);

    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-10.0, 10.0);
    // The vectors are parallel or opposite, so the true cosine is 1 or -1 and rounding could push
    // the quotient just past it. Without clamping, acos of such a value would be NaN.
    for (int k = 0; k < 2000; ++k) {
        const double a[3] = {u(rng), u(rng), u(rng)};
        const double s = u(rng);
        double b[3];
        mth_Scale(3, a, s, b);
        const double c = mth_CosAngle(a, b, 3);
        ASSERT_LE(c, 1.0);
        ASSERT_GE(c, -1.0);
        ASSERT_NEAR(std::fabs(c), 1.0, 1e-14);
    }
}

TEST(MthVectors, SwapArraysAndPointers)
{
    double a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    // Only the first two elements are exchanged; a[2] and b[2] show that the count is respected.
    mth_SwapArrays(2, a, b);
    EXPECT_EQ(a[0], 4.0);
    EXPECT_EQ(a[1], 5.0);
    EXPECT_EQ(a[2], 3.0);
    EXPECT_EQ(b[0], 1.0);
    EXPECT_EQ(b[2], 6.0);
    int i = 0, j = 0;
    void *p[2] = {&i, nullptr}, *q[2] = {&j, &i};
    mth_SwapPtrs(2, p, q);
    EXPECT_EQ(p[0], &j);
    EXPECT_EQ(p[1], &i);
    EXPECT_EQ(q[0], &i);
    EXPECT_EQ(q[1], nullptr);
}

// ---- angles ----

TEST(MthAngles, SinCosIsExactAtMultiplesOfHalfPi)
{
    struct Case {
        double angle, s, c;
    };
    // The double nearest to pi isn't pi, and std::sin of it gives about 1.2e-16. The exact zeros
    // and ones expected here mean that mth_SinCos has to clean up such remainders.
    const Case exact[] = {
        {0.0, 0.0, 1.0},          {kPi, 0.0, -1.0},        {-kPi, 0.0, -1.0},
        {kPi / 2, 1.0, 0.0},      {-kPi / 2, -1.0, 0.0},   {3 * kPi / 2, -1.0, 0.0},
        {2 * kPi, 0.0, 1.0},      {5 * kPi / 2, 1.0, 0.0},
    };
    for (const Case &c : exact) {
        SCOPED_TRACE(c.angle);
        double s = 9, co = 9;
        mth_SinCos(c.angle, &s, &co);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(co, c.c);
    }
    double s, c;
    mth_SinCos(kPi / 6, &s, &c);
    EXPECT_NEAR(s, 0.5, 1e-15);
    EXPECT_NEAR(c, std::sqrt(3.0) / 2, 1e-15);
}

TEST(MthAngles, Rotate2DQuarterTurnIsExactAndInPlace)
{
    double v[2] = {1, 0};
    // Input and output are the same array, and both old components are needed for both new ones,
    // so v[0] must not be lost before v[1] is computed.
    mth_Rotate2D(kPi / 2, v, v);
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[1], 1.0);
    const double w[2] = {3, 4};
    double out[2];
    mth_Rotate2D(kPi, w, out);
    EXPECT_EQ(out[0], -3.0);
    EXPECT_EQ(out[1], -4.0);
    mth_Rotate2D(kPi / 4, v, out); // (0, 1) by 45 degrees
    EXPECT_NEAR(out[0], -std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(out[1], std::sqrt(0.5), 1e-15);
}

TEST(MthAngles, PolarAngleOverAllQuadrantsAndAxes)
{
    struct Case {
        double y, x, angle;
    };
    // The angles run upwards from 0 through the four quadrants, so (-1, -1) is 5 pi / 4 and not -3
    // pi / 4. The first rows differ from atan2, which gives pi for y = 0.0 and x = -0.0.
    const Case cases[] = {
        {0.0, 0.0, 0.0},          {-0.0, 0.0, 0.0},         {0.0, -0.0, 0.0},
        {0.0, 2.0, 0.0},          {1.0, 1.0, kPi / 4},      {1.0, 0.0, kPi / 2},
        {1.0, -1.0, 3 * kPi / 4}, {0.0, -1.0, kPi},         {-1.0, -1.0, 5 * kPi / 4},
        {-1.0, 0.0, 3 * kPi / 2}, {-1.0, 1.0, 7 * kPi / 4}, {-1.0, std::sqrt(3.0), 11 * kPi / 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "y=" << c.y << " x=" << c.x);
        const double a = mth_PolarAngle(c.y, c.x);
        EXPECT_NEAR(a, c.angle, 1e-15);
        EXPECT_GE(a, 0.0);
        // The upper end is included, because a tiny negative angle plus 2 pi can round to 2 pi
        // itself.
        EXPECT_LE(a, 2 * kPi);
    }
}

TEST(MthAngles, VecPolarAngleQuadrantsAndExactAxisValues)
{
    struct Case {
        double x, y, angle;
        bool exact;
    };
    // Here x comes first, unlike the arguments of mth_PolarAngle. On the v axis the result is an
    // exact constant, and an x of 1e-14 still counts as lying on it. A y of -1e-20 beside x = 2
    // gives 2 pi rather than 0, so callers can't rely on a result strictly below 2 pi.
    const Case cases[] = {
        {1, 0, 0.0, true},
        {-1, 0, kPi, false},
        {0, 2, 1.5707963267948966, true},
        {0, -2, 4.71238898038469, true},
        {1e-14, 5, 1.5707963267948966, true}, // x counts as zero
        {1, 1, kPi / 4, false},
        {-1, 1, 3 * kPi / 4, false},
        {-1, -1, 5 * kPi / 4, false},
        {1, -1, 7 * kPi / 4, false},
        {2, -1e-20, 2 * kPi, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "x=" << c.x << " y=" << c.y);
        const double v[2] = {c.x, c.y};
        double a = -1.0;
        EXPECT_EQ(mth_VecPolarAngle(0, v, &a), 0);
        if (c.exact) {
            EXPECT_EQ(a, c.angle);
        } else {
            EXPECT_NEAR(a, c.angle, 1e-15);
        }
    }
    // Against atan2 brought into [0, 2 pi) on points away from the axes.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-100.0, 100.0);
    for (int k = 0; k < 1000; ++k) {
        const double v[2] = {u(rng), u(rng)};
        double ref = std::atan2(v[1], v[0]);
        // atan2 returns values from -pi to pi, so the lower half plane is moved up by one full
        // turn.
        if (ref < 0)
            ref += 2 * kPi;
        double a;
        ASSERT_EQ(mth_VecPolarAngle(0, v, &a), 0);
        ASSERT_NEAR(a, ref, 1e-13);
    }
}

TEST(MthAngles, VecPolarAngleAtTheOriginIssuesOriginPoint)
{
    zox_Init(0);
    // The last point is about 1.03e-13 from the origin, but each of its components is below 1e-13,
    // so the components are judged one by one and not by the length.
    const double points[][2] = {{1e-14, 1e-14}, {0.0, -0.0}, {-5e-14, 9e-14}};
    for (const double *v : points) {
        double a = 42.0;
        EXPECT_EQ(mth_VecPolarAngle(0, v, &a), MTH_ORIGIN_POINT);
        // A refused call leaves the angle as it was.
        EXPECT_EQ(a, 42.0);
        EXPECT_EQ(mpm_LastCode(), MTH_ORIGIN_POINT);
        EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
    }
    ::testing::internal::CaptureStderr();
    // The issued messages are held back until they are flushed, so capturing has to start before
    // this call for the text to be caught.
    mpm_FlushPending(MPM_FLUSH_ALL);
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("MTH_ORIGIN_POINT"), std::string::npos) << out;
    EXPECT_NE(out.find("The point is at the origin or on an axis."), std::string::npos) << out;
    zox_Terminate(0);
}

} // namespace
