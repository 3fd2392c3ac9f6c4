// Tests of the band storage, the band LU factorisation and substitution, and the 2 x 2
// solver.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "mth.h"
#include "mth_issue_check.h"

namespace {

using mth_test::CoreFixture;
using Matrix = std::vector<std::vector<double>>;

// Checks the band routines in the order a caller uses them: a dense row-major matrix is packed
// into band rows, factored in place, then solved with a right-hand side. Results are compared with
// hand-worked numbers, with the product of the factors, or with a dense solver that exchanges rows
// and so shares no method with the band code. The fixture starts the library core before each test
// and stops it afterwards, so a test can also check which messages a refused call issued.
class BandTest : public CoreFixture {};

// Row-major copy of a matrix with the given row stride.
std::vector<double> RowMajor(const Matrix &a, int lda)
{
    // Slots past column n keep -999, so a routine that misreads the stride picks up a value no
    // test matrix contains. The stride lda must be at least a.size(), or rows would overwrite each
    // other.
    std::vector<double> out(a.size() * lda, -999.0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < a.size(); ++j)
            out[i * lda + j] = a[i][j];
    return out;
}

// Dense Gaussian elimination with partial pivoting: the reference solution.
std::vector<double> DenseSolve(Matrix a, std::vector<double> b)
{
    // Both arguments are copies, so the elimination can overwrite them while the caller keeps its
    // system.
    const size_t n = b.size();
    for (size_t c = 0; c < n; ++c) {
        // The row with the largest entry in column c becomes the pivot row. The column must have a
        // nonzero entry there, because the division below has no check of its own.
        size_t p = c;
        for (size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c]))
                p = r;
        std::swap(a[c], a[p]);
        std::swap(b[c], b[p]);
        for (size_t r = c + 1; r < n; ++r) {
            // The factor is saved before the row update, because the first pass of that loop, k =
            // c, overwrites a[r][c].
            const double f = a[r][c] / a[c][c];
            for (size_t k = c; k < n; ++k)
                a[r][k] -= f * a[c][k];
            b[r] -= f * b[c];
        }
    }
    std::vector<double> x(n);
    // The decrement inside the condition lets the unsigned index reach 0 and stop there; a plain i
    // >= 0 test would never end.
    for (size_t i = n; i-- > 0;) {
        double s = b[i];
        for (size_t k = i + 1; k < n; ++k)
            s -= a[i][k] * x[k];
        x[i] = s / a[i][i];
    }
    return x;
}

// A random diagonally dominant n x n matrix with half bandwidth exactly w.
Matrix RandomBand(std::mt19937 &gen, int n, int w)
{
    std::uniform_real_distribution<double> off(-1.0, 1.0);
    Matrix a(n, std::vector<double>(n, 0.0));
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        // The column range is clipped to the matrix: with n = 9 and w = 2, row 0 covers columns 0
        // to 2 and row 8 covers columns 6 to 8.
        for (int j = std::max(0, i - w); j <= std::min(n - 1, i + w); ++j) {
            if (j == i)
                continue;
            a[i][j] = off(gen);
            // An exact zero at the edge of the band could make the measured width smaller than w,
            // so it is replaced.
            if (a[i][j] == 0.0)
                a[i][j] = 0.5;
            sum += std::fabs(a[i][j]);
        }
        // The diagonal exceeds the sum of the other magnitudes in its row by at least 1.
        // Elimination without row exchanges keeps that margin, so no pivot falls below 1 in
        // magnitude, apart from rounding.
        a[i][i] = (off(gen) < 0 ? -1.0 : 1.0) * (sum + 1.0 + std::fabs(off(gen)));
    }
    return a;
}

// Owns the array that mth_ToBand hands out and frees it even when an ASSERT leaves the test early.
// The memory must come from malloc, and a Band must not be copied, since both copies would free
// the same array.
struct Band {
    double *data = nullptr;
    ~Band() { std::free(data); }
};

TEST_F(BandTest, ToBandOfTridiagonalFindsWidthAndZeroFillsOutside)
{
    const Matrix a = {{2, 3, 0, 0}, {4, 5, 6, 0}, {0, 7, 8, 9}, {0, 0, 10, 11}};
    const std::vector<double> flat = RowMajor(a, 4);
    // A width of 0 on entry asks for the width to be measured; the call then stores the result
    // here.
    int w = 0;
    Band band;
    ASSERT_EQ(mth_ToBand(0, flat.data(), 4, 4, &w, &band.data), 0);
    ASSERT_EQ(w, 1);
    // Each row takes 2w + 1 = 3 slots. Entry (2, 1) lands at 2 * 3 + 1 + 1 - 2 = 6, which holds 7.
    // The first and last slots lie outside the matrix and must be zero.
    const double expected[12] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0};
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(band.data[k], expected[k]) << "position " << k;
}

TEST_F(BandTest, ToBandWidthIsTheLargestReachOfAnyRow)
{
    struct Case {
        Matrix a;
        int width;
    };
    const Case cases[] = {
        {{{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}, 0},          // diagonal
        {{{1, 0, 0}, {0, 2, 0}, {5, 0, 3}}, 2},          // one far entry below
        {{{1, 0, 0, 7}, {0, 2, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 4}}, 3}, // one far entry above
        {{{1, 1, 0}, {1, 2, 1}, {0, 1, 3}}, 1},
    };
    for (const Case &c : cases) {
        const int n = static_cast<int>(c.a.size());
        const std::vector<double> flat = RowMajor(c.a, n);
        // A negative width is measured just like 0, and it cannot be mistaken for the answer 0
        // expected of the diagonal case.
        int w = -1;
        Band band;
        ASSERT_EQ(mth_ToBand(0, flat.data(), n, n, &w, &band.data), 0);
        EXPECT_EQ(w, c.width);
        // Every entry sits at row i, position w + j - i.
        for (int i = 0; i < n; ++i)
            for (int j = std::max(0, i - w); j <= std::min(n - 1, i + w); ++j)
                EXPECT_EQ(band.data[mth_BandIndex(w, i, j)], c.a[i][j]);
    }
}

TEST_F(BandTest, ToBandWithGivenWidthDropsFartherEntriesAndHonoursStride)
{
    const Matrix a = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    const std::vector<double> flat = RowMajor(a, 5); // rows 5 doubles apart
    // A positive width is kept as given, so 3 at (0, 2) and 7 at (2, 0) are left out although they
    // are not zero.
    int w = 1;
    Band band;
    ASSERT_EQ(mth_ToBand(0, flat.data(), 5, 3, &w, &band.data), 0);
    EXPECT_EQ(w, 1);
    const double expected[9] = {0, 1, 2, 4, 5, 6, 8, 9, 0};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(band.data[k], expected[k]) << "position " << k;
}

TEST_F(BandTest, ToBandRefusesAnEmptyMatrix)
{
    double a = 1.0;
    int w = 0;
    // A recognisable non-null address, so the check after the call shows that the output pointer
    // was not written. It points at a local variable and must not go into a Band, which would free
    // it.
    double *band = reinterpret_cast<double *>(&a);
    EXPECT_EQ(mth_ToBand(0, &a, 1, 0, &w, &band), MTH_INVALID_RANGE);
    EXPECT_EQ(band, reinterpret_cast<double *>(&a));
    ExpectIssued(MTH_INVALID_RANGE, MPM_ERROR, "MTH_INVALID_RANGE", "The given range is either negative or zero");
}

TEST_F(BandTest, FactorsMultiplyBackToTheMatrix)
{
    std::mt19937 gen(7);
    // Widths start at 1 because a diagonal system is left unfactored.
    for (int w = 1; w <= 4; ++w) {
        const int n = 9;
        const Matrix a = RandomBand(gen, n, w);
        const std::vector<double> flat = RowMajor(a, n);
        int width = w;
        Band band;
        ASSERT_EQ(mth_ToBand(0, flat.data(), n, n, &width, &band.data), 0);
        ASSERT_EQ(mth_BandDecomp(0, band.data, n, w), 0);
        // The factors share the band: L keeps its multipliers below the diagonal, and its unit
        // diagonal is implied. The distance check is needed because an entry outside the band
        // would index a neighbouring row: with w = 1, (2, 0) gives slot 5, the last of row 1.
        auto L = [&](int i, int j) {
            if (i == j)
                return 1.0;
            return j < i && i - j <= w ? band.data[mth_BandIndex(w, i, j)] : 0.0;
        };
        // U takes the diagonal and everything above it. Without row exchanges it does not spread
        // beyond w columns, so the original storage is enough.
        auto U = [&](int i, int j) { return j >= i && j - i <= w ? band.data[mth_BandIndex(w, i, j)] : 0.0; };
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                double s = 0.0;
                for (int k = 0; k < n; ++k)
                    s += L(i, k) * U(k, j);
                EXPECT_NEAR(s, a[i][j], 1e-12) << "w " << w << " entry " << i << ", " << j;
            }
    }
}

TEST_F(BandTest, SolveAgreesWithDenseEliminationOnRandomSystems)
{
    std::mt19937 gen(2024);
    std::uniform_real_distribution<double> val(-10.0, 10.0);
    const int sizes[] = {1, 2, 3, 5, 8, 17, 60};
    for (int n : sizes) {
        for (int w = 0; w <= 7; ++w) {
            // A matrix of size n reaches at most n - 1 off its diagonal: for n = 3 and w = 7 the
            // width is 2.
            const int bw = std::min(w, n - 1);
            const Matrix a = RandomBand(gen, n, bw);
            std::vector<double> b(n);
            for (double &v : b)
                v = val(gen);
            const std::vector<double> flat = RowMajor(a, n);
            int width = 0;
            Band band;
            ASSERT_EQ(mth_ToBand(0, flat.data(), n, n, &width, &band.data), 0);
            ASSERT_EQ(width, bw);
            ASSERT_EQ(mth_BandDecomp(0, band.data, n, width), 0);
            // The solve overwrites its right-hand side, so it gets a copy; b is still needed for
            // the reference and for the in-place solve.
            std::vector<double> rhs = b, x(n, 0.0);
            ASSERT_EQ(mth_BandSolve(0, band.data, n, width, rhs.data(), x.data()), 0);
            const std::vector<double> ref = DenseSolve(a, b);
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(x[i], ref[i], 1e-10 * (1.0 + std::fabs(ref[i]))) << "n " << n << " w " << w;
            // Solving in place on the right-hand side gives the same solution.
            std::vector<double> inplace = b;
            // The same factors serve a second solve, and exact equality demands that sharing one
            // array changes no arithmetic.
            ASSERT_EQ(mth_BandSolve(0, band.data, n, width, inplace.data(), inplace.data()), 0);
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(inplace[i], x[i]);
        }
    }
}

TEST_F(BandTest, TridiagonalSolveLeavesTheForwardVectorInRhs)
{
    // Diagonal 4, off-diagonals 1; b = A (1, 2, ..., n), so x = (1, ..., n).
    const int n = 6;
    Band band;
    // Allocated with malloc to match the free in the Band destructor.
    band.data = static_cast<double *>(std::malloc(3 * n * sizeof(double)));
    for (int i = 0; i < n; ++i) {
        band.data[3 * i + 0] = i > 0 ? 1.0 : 0.0;
        band.data[3 * i + 1] = 4.0;
        band.data[3 * i + 2] = i < n - 1 ? 1.0 : 0.0;
    }
    std::vector<double> b(n);
    // Row 0 gives 4 + 0 + 2 = 6, row 1 gives 8 + 1 + 3 = 12 and row 5 gives 24 + 5 + 0 = 29.
    for (int i = 0; i < n; ++i)
        b[i] = 4.0 * (i + 1) + (i > 0 ? i : 0) + (i < n - 1 ? i + 2 : 0);
    ASSERT_EQ(mth_BandDecomp(0, band.data, n, 1), 0);
    std::vector<double> rhs = b, x(n);
    ASSERT_EQ(mth_BandSolve(0, band.data, n, 1, rhs.data(), x.data()), 0);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(x[i], i + 1.0, 1e-13);
    // The Thomas recurrence: d0 = 4, l_i = 1 / d_{i-1}, d_i = 4 - l_i; y_i = b_i - l_i y_{i-1}.
    double d = 4.0, y = b[0];
    EXPECT_NEAR(rhs[0], y, 1e-13);
    for (int i = 1; i < n; ++i) {
        // The multiplier needs the previous pivot, so it is computed before d changes. For row 1,
        // l = 0.25, d = 3.75 and y = 12 - 0.25 * 6 = 10.5.
        const double l = 1.0 / d;
        d = 4.0 - l;
        y = b[i] - l * y;
        EXPECT_NEAR(rhs[i], y, 1e-12) << "row " << i;
        EXPECT_NEAR(band.data[3 * i + 0], l, 1e-15);
        EXPECT_NEAR(band.data[3 * i + 1], d, 1e-15);
    }
}

TEST_F(BandTest, SingularSystemsAreReportedWithoutAMessage)
{
    struct Case {
        const char *what;
        std::vector<double> band; // rows of 2w + 1
        int n;
        int w;
    };
    // The second case has pivots 1 and 1 - 1 * 1 = 0. The exchange case is invertible, yet it is
    // refused because rows are not exchanged. A NaN fails every ordered comparison, so asking only
    // whether a pivot is small would let it through.
    const Case cases[] = {
        {"first pivot 1e-10", {0, 1e-10, 1, 1, 2, 0}, 2, 1},
        {"second pivot vanishes", {0, 1, 1, 1, 1, 1, 1, 1, 0}, 3, 1},
        {"last pivot vanishes", {0, 2, 1, 2, 1, 0}, 2, 1},
        {"a pivot needing an exchange", {0, 0, 1, 1, 0, 0}, 2, 1},
        {"NaN pivot", {0, NAN, 1, 1, 2, 0}, 2, 1},
        {"single unknown with a zero", {0.0}, 1, 0},
        {"diagonal with a tiny entry", {3.0, 5e-10, 2.0}, 3, 0},
        {"single unknown in wide storage", {0, 0, 1e-12, 0, 0}, 1, 2},
    };
    for (const Case &c : cases) {
        // The factorisation works in place and the cases are const, so each gets its own copy.
        std::vector<double> band = c.band;
        EXPECT_EQ(mth_BandDecomp(0, band.data(), c.n, c.w), MTH_SINGULAREQS) << c.what;
        ExpectNothingIssued();
    }
}

TEST_F(BandTest, DiagonalSystemsDivideByTheDiagonal)
{
    // With w = 0 a band row is just the diagonal entry. The quotients 1 / 2, 2 / -4 and 3 / 0.5
    // are exact in binary, which allows exact comparison.
    std::vector<double> band = {2.0, -4.0, 0.5};
    ASSERT_EQ(mth_BandDecomp(0, band.data(), 3, 0), 0);
    EXPECT_EQ(band, (std::vector<double>{2.0, -4.0, 0.5})); // nothing factored
    std::vector<double> rhs = {1.0, 2.0, 3.0}, x(3);
    ASSERT_EQ(mth_BandSolve(0, band.data(), 3, 0, rhs.data(), x.data()), 0);
    EXPECT_EQ(x, (std::vector<double>{0.5, -0.5, 6.0}));

    // With w = 1 the diagonal sits in the middle slot, so the result is 2 / 8 = 0.25.
    std::vector<double> one = {0, 8.0, 0};
    ASSERT_EQ(mth_BandDecomp(0, one.data(), 1, 1), 0);
    double r = 2.0, y = 0.0;
    ASSERT_EQ(mth_BandSolve(0, one.data(), 1, 1, &r, &y), 0);
    EXPECT_EQ(y, 0.25);
}

TEST_F(BandTest, StorageWiderThanTheMatrixStaysInsideIt)
{
    // n = 3 stored with w = 4: rows of 9, the positions outside the matrix are zero.
    const Matrix a = {{4, 1, 0}, {1, 4, 1}, {0, 1, 4}};
    const std::vector<double> flat = RowMajor(a, 3);
    int w = 4;
    Band band;
    ASSERT_EQ(mth_ToBand(0, flat.data(), 3, 3, &w, &band.data), 0);
    ASSERT_EQ(mth_BandDecomp(0, band.data, 3, w), 0);
    // These are the row sums of the matrix, so the solution is all ones.
    std::vector<double> rhs = {5, 6, 5}, x(3);
    ASSERT_EQ(mth_BandSolve(0, band.data, 3, w, rhs.data(), x.data()), 0);
    for (double v : x)
        EXPECT_NEAR(v, 1.0, 1e-14);
}

TEST_F(BandTest, NegativeSizesAreRefused)
{
    double band[3] = {0, 1, 0}, rhs[1] = {1}, x[1] = {0};
    EXPECT_EQ(mth_BandDecomp(0, band, 1, -1), MTH_INVALID_RANGE);
    ExpectIssued(MTH_INVALID_RANGE, MPM_ERROR, "MTH_INVALID_RANGE", "The given range is either negative or zero");
    // Here the size is negative and the width is valid, the reverse of the call above.
    EXPECT_EQ(mth_BandSolve(0, band, -2, 1, rhs, x), MTH_INVALID_RANGE);
}

TEST_F(BandTest, Solve2x2AgainstClosedForms)
{
    struct Case {
        double a[4];
        double b[2];
        double tol;
        int status;
        double x0, x1;
    };
    // Coefficients are row by row. In the first case 2 * x1 = 4 gives x1 = 2, and 3 * x0 + 10 = 9
    // gives x0 = -1/3. The third case expects the same answer, with 1e-14 counted as zero under
    // the tolerance 1e-12. In the last case the second pivot is about 1e-9, below 1e-8.
    const Case cases[] = {
        {{0, 2, 3, 5}, {4, 9}, 1e-12, 0, -1.0 / 3.0, 2.0},       // zero leading entry
        {{2, 1, 1, 3}, {3, 5}, 1e-12, 0, 4.0 / 5.0, 7.0 / 5.0},  // Cramer: (9 - 5) / 5, (10 - 3) / 5
        {{1e-14, 2, 3, 5}, {4, 9}, 1e-12, 0, -1.0 / 3.0, 2.0},   // leading entry within tol
        {{1, 2, 2, 4}, {1, 1}, 1e-12, MTH_SINGULAREQS, 0, 0},    // dependent rows
        {{0, 2, 0, 5}, {1, 1}, 1e-12, MTH_SINGULAREQS, 0, 0},    // zero first column
        {{0, 0, 3, 5}, {1, 1}, 1e-12, MTH_SINGULAREQS, 0, 0},    // zero first row
        {{1, 1, 1, 1.0 + 1e-9}, {1, 1}, 1e-8, MTH_SINGULAREQS, 0, 0}, // residual pivot within tol
    };
    for (const Case &c : cases) {
        // Marker values that show whether a refused system left the output alone.
        double x[2] = {111.0, 222.0};
        EXPECT_EQ(mth_Solve2x2(c.a, c.b, c.tol, x), c.status);
        if (c.status == 0) {
            EXPECT_NEAR(x[0], c.x0, 1e-15);
            EXPECT_NEAR(x[1], c.x1, 1e-15);
        } else {
            EXPECT_EQ(x[0], 111.0);
            EXPECT_EQ(x[1], 222.0);
        }
    }
    ExpectNothingIssued();
}

} // namespace
