// Tests of the math module's matrices, frames and rotations.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mpm.h"
#include "mth.h"
#include "zox.h"

namespace {

// Checks the products, inverse, frames and rotations of the math library against hand-worked
// numbers and against properties that must hold for random input. The helpers below supply an
// independent product and a test for a proper rotation, so library results are not judged only by
// other library calls. Random generators have fixed seeds, which makes a failure repeatable.
// Outputs are often filled with a marker such as -7 first, to show which elements a call wrote.
// Matrices are row-major, and the axes of a frame are its columns.
constexpr double kPi = 3.14159265358979323846;

// Plain reference product of row-major matrices.
std::vector<double> Product(int rows, int inner, int cols, const double *A, const double *B)
{
    // The sums accumulate in place, so the result has to start at zero.
    std::vector<double> C(static_cast<size_t>(rows * cols), 0.0);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            for (int k = 0; k < inner; ++k)
                C[i * cols + j] += A[i * inner + k] * B[k * cols + j];
    return C;
}

double Det3(const double *m)
{
    // Expansion along the first row.
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// Columns of a row-major 3x3 matrix are orthonormal and right-handed.
void ExpectRotation(const double *m, double tol)
{
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            // Column a is m[a], m[3 + a], m[6 + a]. Its product with itself must be 1 and with
            // another column 0.
            double dot = 0.0;
            for (int r = 0; r < 3; ++r)
                dot += m[3 * r + a] * m[3 * r + b];
            EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, tol) << a << "," << b;
        }
    // Orthonormal columns also allow a mirror image, whose determinant is -1; this check rules it
    // out.
    EXPECT_NEAR(Det3(m), 1.0, tol);
}

// Runs the library core around a test that inspects issued messages. The plain TEST cases in this
// file look only at return codes and output.
class MthMessages : public ::testing::Test {
protected:
    void SetUp() override { zox_Init(0); }
    void TearDown() override { zox_Terminate(0); }
    static std::string FlushedText()
    {
        ::testing::internal::CaptureStderr();
        // The capture must already be running when the pending messages are printed, or their text
        // would go to the real standard error and be missing from the result.
        mpm_FlushPending(MPM_FLUSH_ALL);
        return ::testing::internal::GetCapturedStderr();
    }
};

// ---- products ----

TEST(MthIdentity, AnyShape)
{
    double m[6];
    mth_Identity(2, 3, m);
    const double expect[6] = {1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m[i], expect[i]);
    // The buffer is reused on purpose: m[4] still holds a 1 from the wide matrix and must become 0
    // here, so the call has to write zeros as well as ones.
    mth_Identity(3, 2, m);
    const double tall[6] = {1, 0, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m[i], tall[i]);
}

TEST(MthMatMult, RectangularProduct)
{
    const double A[6] = {1, 2, 3, 4, 5, 6};    // 2 x 3
    const double B[6] = {7, 8, 9, 10, 11, 12}; // 3 x 2
    double C[4];
    // The sizes are rows of A, the shared inner size and columns of B. The first element is 1 * 7
    // + 2 * 9 + 3 * 11 = 58.
    EXPECT_EQ(mth_MatMult(0, 2, 3, 2, A, B, C), 0);
    EXPECT_EQ(C[0], 58.0);
    EXPECT_EQ(C[1], 64.0);
    EXPECT_EQ(C[2], 139.0);
    EXPECT_EQ(C[3], 154.0);
}

TEST(MthMatMultT, AllFourCasesWithStrides)
{
    // Each operand is stored with one spare column of 99s that must never be read; the
    // result goes to rows of 5 doubles whose spare entries must stay untouched.
    struct Case {
        int transA, transB;
        int arows, acols, brows, bcols;
    };
    // Shapes are those of the stored operands, before any transposition. In the second case A is 3
    // x 2, so its transpose is 2 x 3 and the product with the 3 x 4 matrix B is 2 x 4.
    const Case cases[] = {
        {0, 0, 2, 3, 3, 2}, // A B
        {1, 0, 3, 2, 3, 4}, // A^T B
        {0, 1, 2, 3, 4, 3}, // A B^T
        {1, 1, 3, 2, 4, 3}, // A^T B^T
    };
    // Entries are whole numbers from -5 to 5, so products and sums are exact and can be compared
    // with EXPECT_EQ.
    auto stored = [](int rows, int cols, int seed) {
        std::vector<double> m(static_cast<size_t>(rows * (cols + 1)), 99.0);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                m[i * (cols + 1) + j] = ((i * 7 + j * 3 + seed) % 11) - 5;
        return m;
    };
    // op(M) as a dense row-major matrix.
    auto dense = [](const std::vector<double> &m, int rows, int cols, int trans) {
        std::vector<double> d(static_cast<size_t>(rows * cols));
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) {
                const double v = m[i * (cols + 1) + j];
                // Entry (i, j) moves to (j, i), and the rows of the transposed matrix are as long
                // as the stored one is tall.
                if (trans)
                    d[j * rows + i] = v;
                else
                    d[i * cols + j] = v;
            }
        return d;
    };
    for (const Case &c : cases) {
        // Gives each flag combination its own number in a failure report: 0, 1, 2 and 3 in the
        // order of the table.
        SCOPED_TRACE(c.transA + 2 * c.transB);
        const std::vector<double> A = stored(c.arows, c.acols, 1), B = stored(c.brows, c.bcols, 4);
        // Transposing A swaps which of its stored sizes is the result's row count and which is the
        // inner size.
        const int rows = c.transA ? c.acols : c.arows, inner = c.transA ? c.arows : c.acols;
        const int cols = c.transB ? c.brows : c.bcols;
        const std::vector<double> opA = dense(A, c.arows, c.acols, c.transA);
        const std::vector<double> opB = dense(B, c.brows, c.bcols, c.transB);
        const std::vector<double> expect = Product(rows, inner, cols, opA.data(), opB.data());
        // The widest result has 4 columns, so rows of 5 leave at least one spare slot to check in
        // every case.
        std::vector<double> C(static_cast<size_t>(rows * 5), -1.0);
        EXPECT_EQ(mth_MatMultT(0, A.data(), c.acols + 1, c.arows, c.acols, c.transA, B.data(), c.bcols + 1,
                               c.brows, c.bcols, c.transB, C.data(), 5),
                  0);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < 5; ++j)
                EXPECT_EQ(C[i * 5 + j], j < cols ? expect[i * cols + j] : -1.0) << i << "," << j;
    }
}

TEST(MthMatMultT, OtherFlagValuesWriteNothing)
{
    const double A[4] = {1, 2, 3, 4};
    // Only 0 and 1 select a product. One other value is enough to suppress the output, even when
    // the other flag is valid, and the call still returns 0.
    for (auto [ta, tb] : {std::pair{2, 0}, std::pair{0, 2}, std::pair{-1, 0}, std::pair{1, 3}}) {
        double C[4] = {-1, -1, -1, -1};
        EXPECT_EQ(mth_MatMultT(0, A, 2, 2, 2, ta, A, 2, 2, 2, tb, C, 2), 0);
        for (double v : C)
            EXPECT_EQ(v, -1.0);
    }
}

TEST(MthMat3Vec, ProductAndTransposedProduct)
{
    const double m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    double v[3] = {1, -1, 2};
    double out[3];
    EXPECT_EQ(mth_Mat3Vec(0, m, v, out), 0);
    EXPECT_EQ(out[0], 5.0);
    EXPECT_EQ(out[1], 11.0);
    EXPECT_EQ(out[2], 19.0);
    // The flag 0x8 selects the transposed product, which runs down the columns: the first element
    // is 1 * 1 + 4 * -1 + 7 * 2 = 11.
    EXPECT_EQ(mth_Mat3Vec(0x8, m, v, out), 0);
    EXPECT_EQ(out[0], 1 - 4 + 14.0);
    EXPECT_EQ(out[1], 2 - 5 + 16.0);
    EXPECT_EQ(out[2], 3 - 6 + 20.0);
}

TEST(MthTransform34, PointsTakeTheTranslationDirectionsDoNot)
{
    // Quarter turn about z, then a shift by (1, 2, 3).
    const mth_Matrix34 m = {{0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3}};
    double p[3] = {1, 0, 0};
    double out[3];
    // The turn takes (1, 0, 0) to (0, 1, 0), and the shift then gives (1, 3, 3).
    EXPECT_EQ(mth_TransformPnt34(0, p, &m, out), 0);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[1], 3.0);
    EXPECT_EQ(out[2], 3.0);
    EXPECT_EQ(mth_RotateVec34(0, p, &m, out), 0);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 1.0);
    EXPECT_EQ(out[2], 0.0);
    // Input and output are the same array, so no component may be overwritten while a later row
    // still needs it. The next call starts from the result (1, 3, 3), which the turn takes to (-3,
    // 1, 3).
    EXPECT_EQ(mth_TransformPnt34(0, p, &m, p), 0); // in place
    EXPECT_EQ(p[0], 1.0);
    EXPECT_EQ(p[1], 3.0);
    EXPECT_EQ(p[2], 3.0);
    EXPECT_EQ(mth_RotateVec34(0, p, &m, p), 0);
    EXPECT_EQ(p[0], -3.0);
    EXPECT_EQ(p[1], 1.0);
    EXPECT_EQ(p[2], 3.0);
}

// ---- inverse ----

TEST(MthMatInverse, RandomWellConditionedMatricesTimesTheirInverseAreTheIdentity)
{
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int n = 1; n <= 8; ++n) {
        for (int trial = 0; trial < 20; ++trial) {
            SCOPED_TRACE(::testing::Message() << "n " << n << " trial " << trial);
            std::vector<double> A(static_cast<size_t>(n * n));
            for (double &v : A)
                v = u(rng);
            // Adding n with the sign of the entry keeps the two from cancelling. The diagonal is
            // then at least n in magnitude while the rest of the row sums to at most n - 1, so the
            // matrix is never singular.
            for (int i = 0; i < n; ++i) // diagonally dominant
                A[i * n + i] += (A[i * n + i] < 0 ? -1.0 : 1.0) * n;
            std::vector<double> inv(A.size(), 0.0);
            ASSERT_EQ(mth_MatInverse(0, n, A.data(), inv.data()), 0);
            // The inverse is checked from both sides, since rounding errors differ between the two
            // products.
            const std::vector<double> I1 = Product(n, n, n, A.data(), inv.data());
            const std::vector<double> I2 = Product(n, n, n, inv.data(), A.data());
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    ASSERT_NEAR(I1[i * n + j], i == j ? 1.0 : 0.0, 1e-13);
                    ASSERT_NEAR(I2[i * n + j], i == j ? 1.0 : 0.0, 1e-13);
                }
        }
    }
}

TEST(MthMatInverse, PermutationAndInPlace)
{
    // The zero leading entry forces a row exchange. This matrix is its own inverse and the
    // arithmetic involves only 0 and 1, so exact equality holds.
    const double swap[4] = {0, 1, 1, 0};
    double inv[4];
    ASSERT_EQ(mth_MatInverse(0, 2, swap, inv), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(inv[i], swap[i]);

    // The determinant is 4 * 6 - 7 * 2 = 10. Passing one array as input and output requires that
    // the input is not needed after the result is stored.
    double m[4] = {4, 7, 2, 6}; // inverse (1/10) [6 -7; -2 4]
    ASSERT_EQ(mth_MatInverse(0, 2, m, m), 0);
    EXPECT_NEAR(m[0], 0.6, 1e-15);
    EXPECT_NEAR(m[1], -0.7, 1e-15);
    EXPECT_NEAR(m[2], -0.2, 1e-15);
    EXPECT_NEAR(m[3], 0.4, 1e-15);
}

TEST(MthMatInverse, SmallLeadingEntriesKeepFullAccuracy)
{
    // [[e, 1], [1, 1]]... in both row orders: the inverse of [[1, 1], [e, 1]] is
    // 1 / (1 - e) [[1, -1], [-e, 1]]. A tiny entry must never serve as the pivot.
    for (double e : {1e-12, 3e-13, 1e-10}) {
        SCOPED_TRACE(e);
        // The small entry must also be eliminated, not skipped: treating it as zero would return 0
        // for inv[2], and the error of at least 3e-13 is above the tolerance of 1e-14.
        const double A[4] = {1, 1, e, 1};
        double inv[4];
        ASSERT_EQ(mth_MatInverse(0, 2, A, inv), 0);
        const double s = 1.0 / (1.0 - e);
        EXPECT_NEAR(inv[0], s, 1e-14);
        EXPECT_NEAR(inv[1], -s, 1e-14);
        EXPECT_NEAR(inv[2], -e * s, 1e-14);
        EXPECT_NEAR(inv[3], s, 1e-14);
    }
}

TEST(MthMatInverse, TinyEntriesOfASmallScaleMatrixAreEliminated)
{
    // A well-conditioned matrix with entries near 1e-6: its 5e-14 entry matters.
    // The inverse is (1 / det) [[1e-6, -1e-6], [-5e-14, 1e-6]], det = 1e-12 - 5e-20.
    const double A[4] = {1e-6, 1e-6, 5e-14, 1e-6};
    double inv[4];
    ASSERT_EQ(mth_MatInverse(0, 2, A, inv), 0);
    // Here inv[2] is about -5e-14 / 1e-12 = -0.05, although the entry itself looks negligible.
    // Skipping it would give 0, far outside the tolerance of 1e-8. The other elements are near
    // 1e6, so their 1e-4 is a relative error of 1e-10.
    const double det = 1e-12 - 5e-20;
    EXPECT_NEAR(inv[0], 1e-6 / det, 1e-4);
    EXPECT_NEAR(inv[1], -1e-6 / det, 1e-4);
    EXPECT_NEAR(inv[2], -5e-14 / det, 1e-8);
    EXPECT_NEAR(inv[3], 1e-6 / det, 1e-4);
}

TEST_F(MthMessages, MatInverseRefusesSingularMatricesAndBadSizes)
{
    struct Case {
        int n;
        std::vector<double> A;
        int32_t code;
    };
    // In the 3 x 3 case the third row is twice the second minus the first. The diagonal matrix
    // with 1e-14 has an exact inverse but is still refused, because that pivot is too small beside
    // the entry 1. The last two cases fail on the size.
    const Case cases[] = {
        {2, {1, 2, 2, 4}, MTH_SINGULAR_MATRIX},
        {3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, MTH_SINGULAR_MATRIX},
        {2, {0, 0, 0, 0}, MTH_SINGULAR_MATRIX},
        {2, {1e-14, 0, 0, 1}, MTH_SINGULAR_MATRIX},
        {0, {1}, MTH_INVALID_RANGE},
        {-2, {1}, MTH_INVALID_RANGE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        // The marker must survive: a refused call may not leave a partial inverse behind.
        std::vector<double> inv(c.A.size(), -7.0);
        EXPECT_EQ(mth_MatInverse(0, c.n, c.A.data(), inv.data()), c.code);
        EXPECT_EQ(mpm_LastCode(), c.code);
        EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
        for (double v : inv)
            EXPECT_EQ(v, -7.0);
    }
    // Messages are printed only after the loop, so this one text holds both kinds of refusal.
    const std::string text = FlushedText();
    EXPECT_NE(text.find("MTH_SINGULAR_MATRIX"), std::string::npos) << text;
    EXPECT_NE(text.find("The singular matrix found."), std::string::npos) << text;
    EXPECT_NE(text.find("MTH_INVALID_RANGE"), std::string::npos) << text;
    EXPECT_NE(text.find("The given range is either negative or zero"), std::string::npos) << text;
}

// ---- frames ----

TEST(MthAxesMatrix, UnitAxesAndOrigin)
{
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1}, o[3] = {1, 2, 3};
    double m[16];
    for (double &v : m)
        v = -7.0;
    // With flag 0 only the upper three rows are written: the axes as columns and the origin as the
    // fourth column. The last four markers must stay.
    EXPECT_EQ(mth_AxesMatrix(0, x, y, z, o, m), 0);
    const double expect[16] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(m[i], expect[i]) << i;
    for (int i = 12; i < 16; ++i)
        EXPECT_EQ(m[i], -7.0) << i;
    // With flag 1 the row 0, 0, 0, 1 is added, so the array needs 16 elements instead of 12.
    EXPECT_EQ(mth_AxesMatrix(1, x, y, z, o, m), 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], expect[i]) << i;

    // Axes of any length are normalised.
    const double x2[3] = {0, 3, 0}, y2[3] = {-2, 0, 0}, z2[3] = {0, 0, 0.5};
    // The lengths 3, 2 and 0.5 drop out, which leaves the columns (0, 1, 0), (-1, 0, 0) and (0, 0,
    // 1). The origin is not scaled.
    EXPECT_EQ(mth_AxesMatrix(0, x2, y2, z2, o, m), 0);
    const double turned[12] = {0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(m[i], turned[i]) << i;

    // A length of 1e-14 counts as zero although it is not exactly zero.
    const double zero[3] = {0, 1e-14, 0};
    for (double &v : m)
        v = -7.0;
    // The valid x axis comes before the bad one, so the check for markers shows that nothing is
    // stored until all axes have been accepted.
    EXPECT_EQ(mth_AxesMatrix(1, x, zero, z, o, m), MTH_ZERO_VECTOR);
    EXPECT_EQ(mth_AxesMatrixInverse(1, x, zero, z, o, m), MTH_ZERO_VECTOR);
    for (double v : m)
        EXPECT_EQ(v, -7.0);
}

TEST(MthAxesMatrixInverse, MapsGlobalToFrameCoordinates)
{
    // A frame turned about z by 30 degrees, at (4, -1, 2).
    const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
    const double x[3] = {c, s, 0}, y[3] = {-s, c, 0}, z[3] = {0, 0, 1}, o[3] = {4, -1, 2};
    double inv[16], fwd[16];
    // The inverse maps global coordinates into the frame, so its product with the forward matrix
    // must be the identity, including the translation column.
    ASSERT_EQ(mth_AxesMatrixInverse(1, x, y, z, o, inv), 0);
    ASSERT_EQ(mth_AxesMatrix(1, x, y, z, o, fwd), 0);
    const std::vector<double> I = Product(4, 4, 4, inv, fwd);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(I[i * 4 + j], i == j ? 1.0 : 0.0, 1e-14);
    // The point 2 along the frame's y axis.
    const double g[3] = {o[0] + 2 * y[0], o[1] + 2 * y[1], o[2] + 2 * y[2]};
    mth_Matrix34 m34;
    // Flag 0 writes 12 values, which is what the 3 x 4 matrix type is used for here. The test
    // point is the origin plus twice the y axis, so its frame coordinates are (0, 2, 0).
    ASSERT_EQ(mth_AxesMatrixInverse(0, x, y, z, o, m34.m), 0);
    double f[3];
    mth_TransformPnt34(0, g, &m34, f);
    EXPECT_NEAR(f[0], 0.0, 1e-14);
    EXPECT_NEAR(f[1], 2.0, 1e-14);
    EXPECT_NEAR(f[2], 0.0, 1e-14);
}

TEST(MthFrameFromNormal, KnownFramesAndRandomNormals)
{
    struct Case {
        double n[3], x[3], y[3];
    };
    // The component of the unit vector along (-1, 1, 0). In the three cases with a horizontal
    // normal, x is the global z axis cross n, scaled to length 1. For n along z that product
    // vanishes, and the expected x is the global y axis instead.
    const double h = std::sqrt(0.5);
    const Case cases[] = {
        {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
        {{1, 1, 0}, {-h, h, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case &c : cases) {
        // Combines the components into a number that differs for each case: 100, 11, -10 and 1.
        SCOPED_TRACE(c.n[0] + 10 * c.n[1] + 100 * c.n[2]);
        double x[3], y[3];
        EXPECT_EQ(mth_FrameFromNormal(0, c.n, x, y), 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(x[i], c.x[i], 1e-15) << i;
            EXPECT_NEAR(y[i], c.y[i], 1e-15) << i;
        }
    }
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int k = 0; k < 500; ++k) {
        double n[3] = {u(rng), u(rng), u(rng)};
        // A draw too close to zero has no direction, so it is skipped. Otherwise n is normalised
        // in place, which the orthonormality check needs because n becomes a column.
        if (mth_Normalize(3, n, n) != 0)
            continue;
        double x[3], y[3], m[9];
        ASSERT_EQ(mth_FrameFromNormal(0, n, x, y), 0);
        for (int r = 0; r < 3; ++r) {
            // The order x, y, n makes the determinant check demand that x cross y points along n.
            m[3 * r] = x[r];
            m[3 * r + 1] = y[r];
            m[3 * r + 2] = n[r];
        }
        ExpectRotation(m, 1e-14);
    }
}

TEST(MthFrameFromNormal, ZeroNormalWritesNothing)
{
    // The second vector is not exactly zero, but its length of about 1.4e-14 is too small to
    // define a direction.
    for (const auto &n : {std::vector<double>{0, 0, 0}, std::vector<double>{1e-14, 0, -1e-14}}) {
        double x[3] = {-7, -7, -7}, y[3] = {-7, -7, -7};
        EXPECT_EQ(mth_FrameFromNormal(0, n.data(), x, y), MTH_ZERO_VECTOR);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(x[i], -7.0);
            EXPECT_EQ(y[i], -7.0);
        }
    }
}

TEST(MthFrameFrom3Pnts, FrameOfThreePoints)
{
    // x along p1 - p0, z along x cross (p1 - p2), y = z cross x.
    const double p0[3] = {1, 1, 0}, p1[3] = {3, 1, 0}, p2[3] = {1, 4, 0};
    double m[9];
    // Here x = (1, 0, 0) and p1 - p2 = (2, -3, 0), so x cross that is (0, 0, -3) and z = (0, 0,
    // -1). Then y = (0, -1, 0), which means p2 lies on the negative y side of the frame.
    EXPECT_EQ(mth_FrameFrom3Pnts(p0, p1, p2, m), 0);
    const double expect[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i], expect[i], 1e-15) << i;

    std::mt19937 rng(29);
    std::uniform_real_distribution<double> u(-10.0, 10.0);
    for (int k = 0; k < 300; ++k) {
        const double a[3] = {u(rng), u(rng), u(rng)}, b[3] = {u(rng), u(rng), u(rng)},
                     c[3] = {u(rng), u(rng), u(rng)};
        ASSERT_EQ(mth_FrameFrom3Pnts(a, b, c, m), 0);
        ExpectRotation(m, 1e-12);
        // The axes are columns, so x is read from elements 0, 3, 6 and z from 2, 5, 8.
        double d[3], col0[3] = {m[0], m[3], m[6]}, col2[3] = {m[2], m[5], m[8]};
        mth_Sub(3, b, a, d);
        // A cosine of 1 requires x to point from a towards b; the opposite direction would give
        // -1.
        ASSERT_NEAR(mth_CosAngle(d, col0, 3), 1.0, 1e-12);
        mth_Sub(3, c, a, d);
        ASSERT_NEAR(mth_Dot(3, d, col2), 0.0, 1e-9); // all three points in the x, y plane
    }
}

TEST(MthFrameFrom3Pnts, CoincidentOrCollinearPointsAreReported)
{
    // The points lie on one line along (1, 1, 1). The first call below has no x direction, and the
    // other two have no plane: the cross product is zero for collinear points and when the last
    // two coincide.
    const double p[3] = {1, 2, 3}, q[3] = {2, 3, 4}, r[3] = {3, 4, 5};
    double m[9];
    EXPECT_EQ(mth_FrameFrom3Pnts(p, p, q, m), MTH_ZERO_VECTOR);
    EXPECT_EQ(mth_FrameFrom3Pnts(p, q, r, m), MTH_ZERO_VECTOR);
    EXPECT_EQ(mth_FrameFrom3Pnts(p, q, q, m), MTH_ZERO_VECTOR);
}

// ---- rotations ----

TEST(MthAxisRotation3, QuarterTurnAboutZIsExact)
{
    // The length of 2 must not matter, because the axis is normalised.
    const double axis[3] = {0, 0, 2};
    double m[9];
    EXPECT_EQ(mth_AxisRotation3(axis, kPi / 2, m), 0);
    // In double precision cos(kPi / 2) is about 6e-17, not 0, so these exact comparisons hold only
    // when such a residue is cleared.
    const double expect[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m[i], expect[i]) << i;
    const double half[9] = {-1, 0, 0, 0, -1, 0, 0, 0, 1};
    EXPECT_EQ(mth_AxisRotation3(axis, kPi, m), 0);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m[i], half[i]) << i;
    // About x by 90 degrees: y goes to z.
    const double ax[3] = {5, 0, 0}, ey[3] = {0, 1, 0};
    double out[3];
    // This also fixes the sense of rotation: a left-handed turn would take y to -z.
    EXPECT_EQ(mth_AxisRotation3(ax, kPi / 2, m), 0);
    mth_Mat3Vec(0, m, ey, out);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(out[2], 1.0);
}

TEST(MthAxisRotation3, RandomAxesRotateRightHandedAndCompose)
{
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_real_distribution<double> ang(0.1, 3.0);
    for (int k = 0; k < 300; ++k) {
        const double axis[3] = {u(rng), u(rng), u(rng)};
        // Very short axes are skipped to keep the tight tolerances meaningful.
        if (mth_Length(3, axis) < 0.1)
            continue;
        const double a = ang(rng), b = ang(rng);
        double m[9], ma[9], mb[9], mab[9];
        ASSERT_EQ(mth_AxisRotation3(axis, a, m), 0);
        ExpectRotation(m, 1e-14);
        double unit[3], fixed[3];
        mth_Normalize(3, axis, unit);
        // Points on the axis do not move, so the unit axis must map to itself.
        mth_Mat3Vec(0, m, unit, fixed);
        for (int i = 0; i < 3; ++i)
            ASSERT_NEAR(fixed[i], unit[i], 1e-14);
        // A vector across the axis turns by the angle, counter-clockwise about it.
        double across[3], dummy[3], turned[3], w[3];
        // Supplies a unit vector perpendicular to the axis. Its length of 1 is what makes the dot
        // product below equal the cosine alone.
        ASSERT_EQ(mth_FrameFromNormal(0, unit, across, dummy), 0);
        mth_Mat3Vec(0, m, across, turned);
        ASSERT_NEAR(mth_Dot(3, across, turned), std::cos(a), 1e-14);
        // The cosine cannot tell a turn by a from one by -a. The cross product lies along the axis
        // with length sin(a), and its sign gives the sense of rotation.
        mth_Cross(across, turned, w);
        ASSERT_NEAR(mth_Dot(3, w, unit), std::sin(a), 1e-14);
        // Rotations about one axis add their angles.
        ASSERT_EQ(mth_AxisRotation3(axis, a, ma), 0);
        ASSERT_EQ(mth_AxisRotation3(axis, b, mb), 0);
        // The sum can reach 6, so turns beyond half a circle are covered as well.
        ASSERT_EQ(mth_AxisRotation3(axis, a + b, mab), 0);
        const std::vector<double> prod = Product(3, 3, 3, ma, mb);
        for (int i = 0; i < 9; ++i)
            ASSERT_NEAR(prod[i], mab[i], 1e-14);
    }
}

TEST(MthAxisRotation3, ZeroAxisWritesNothing)
{
    const double axis[3] = {0, 1e-14, 0};
    double m[9];
    for (double &v : m)
        v = -7.0;
    EXPECT_EQ(mth_AxisRotation3(axis, 1.0, m), MTH_ZERO_VECTOR);
    for (double v : m)
        EXPECT_EQ(v, -7.0);
}

TEST(MthAxisRotation4, HalfTurnAboutAnOffsetAxis)
{
    const double origin[3] = {1, 0, 0}, axis[3] = {0, 0, 1};
    double m[16];
    for (double &v : m)
        v = -7.0;
    // With flag 0 the fourth row is not written, so elements 12 to 15 keep their markers.
    EXPECT_EQ(mth_AxisRotation4(0, origin, axis, kPi, m), 0);
    for (int i = 12; i < 16; ++i)
        EXPECT_EQ(m[i], -7.0);
    mth_Matrix34 m34;
    // The first 12 elements carry the translation o - R o = (1, 0, 0) - (-1, 0, 0) = (2, 0, 0).
    // The half turn takes p to (-2, 0, 0), and the translation brings it to the origin.
    for (int i = 0; i < 12; ++i)
        m34.m[i] = m[i];
    const double p[3] = {2, 0, 0};
    double out[3];
    mth_TransformPnt34(0, p, &m34, out);
    EXPECT_NEAR(out[0], 0.0, 1e-15);
    EXPECT_NEAR(out[1], 0.0, 1e-15);
    EXPECT_NEAR(out[2], 0.0, 1e-15);

    // Flag 1 completes the matrix to 4 x 4 with the row 0, 0, 0, 1.
    EXPECT_EQ(mth_AxisRotation4(1, origin, axis, kPi, m), 0);
    EXPECT_NEAR(m[12], 0.0, 1e-15);
    EXPECT_NEAR(m[13], 0.0, 1e-15);
    EXPECT_NEAR(m[14], 0.0, 1e-15);
    EXPECT_NEAR(m[15], 1.0, 1e-15);
}

TEST(MthAxisRotation4, AgreesWithTheRotationAboutTheOrigin)
{
    // Rotating p about the axis through o is o + R (p - o).
    std::mt19937 rng(37);
    std::uniform_real_distribution<double> u(-3.0, 3.0);
    for (int k = 0; k < 200; ++k) {
        const double o[3] = {u(rng), u(rng), u(rng)}, axis[3] = {u(rng), u(rng), u(rng)};
        if (mth_Length(3, axis) < 0.1)
            continue;
        // Drawn from -3 to 3, so negative angles are tested too.
        const double angle = u(rng);
        mth_Matrix34 m;
        double r[9];
        ASSERT_EQ(mth_AxisRotation4(0, o, axis, angle, m.m), 0);
        ASSERT_EQ(mth_AxisRotation3(axis, angle, r), 0);
        const double p[3] = {u(rng), u(rng), u(rng)};
        double d[3], rd[3], got[3];
        // The reference moves the axis to the origin, rotates there with the 3 x 3 matrix and
        // moves back. The 3 x 4 matrix has to do this in one step.
        mth_Sub(3, p, o, d);
        mth_Mat3Vec(0, r, d, rd);
        mth_TransformPnt34(0, p, &m, got);
        for (int i = 0; i < 3; ++i)
            ASSERT_NEAR(got[i], o[i] + rd[i], 1e-12);
    }
}

TEST(MthAxisRotation4, ZeroAxisWritesNothing)
{
    const double origin[3] = {1, 2, 3}, axis[3] = {0, 0, 0};
    double m[16];
    for (double &v : m)
        v = -7.0;
    // Flag 1 asks for all 16 elements, so the loop below also covers the last row: it must not be
    // filled in before the axis is rejected.
    EXPECT_EQ(mth_AxisRotation4(1, origin, axis, 1.0, m), MTH_ZERO_VECTOR);
    for (double v : m)
        EXPECT_EQ(v, -7.0);
}

} // namespace
