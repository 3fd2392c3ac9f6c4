// mth_MatMult - product of two row-major matrices.
#include "mth.h"

// Each entry of C is the dot product of a row of A and a column of B, stored at once, so C must
// not overlap A or B.
int mth_MatMult(int /*flags*/, int rows, int inner, int cols, const double *A, const double *B, double *C)
{
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            double sum = 0.0;
            for (int k = 0; k < inner; ++k)
                sum += A[static_cast<std::ptrdiff_t>(i) * inner + k] * B[static_cast<std::ptrdiff_t>(k) * cols + j];
            C[static_cast<std::ptrdiff_t>(i) * cols + j] = sum;
        }
    return 0;
}
