// mth_MatMultT - product of two strided matrices, either of them transposed.
#include "mth.h"

// Two accessors swap row and column where a transpose flag is 1, so one triple loop serves all
// four combinations of plain and transposed inputs. Entries are stored as they are computed, so C
// must not overlap A or B.
int mth_MatMultT(int /*flags*/, const double *A, int lda, int arows, int acols, int transA, const double *B,
                 int ldb, int brows, int bcols, int transB, double *C, int ldc)
{
    if ((transA != 0 && transA != 1) || (transB != 0 && transB != 1))
        return 0;
    // op(A) is rows x inner, op(B) inner x cols.
    const int rows = transA ? acols : arows;
    // Taken from A alone, so the caller must make sure op(B) has this many rows.
    const int inner = transA ? arows : acols;
    const int cols = transB ? brows : bcols;
    auto a = [&](int i, int k) {
        return transA ? A[static_cast<std::ptrdiff_t>(k) * lda + i] : A[static_cast<std::ptrdiff_t>(i) * lda + k];
    };
    auto b = [&](int k, int j) {
        return transB ? B[static_cast<std::ptrdiff_t>(j) * ldb + k] : B[static_cast<std::ptrdiff_t>(k) * ldb + j];
    };
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            double sum = 0.0;
            for (int k = 0; k < inner; ++k)
                sum += a(i, k) * b(k, j);
            C[static_cast<std::ptrdiff_t>(i) * ldc + j] = sum;
        }
    return 0;
}
