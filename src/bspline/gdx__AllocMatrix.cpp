// gdx__AllocMatrix - a row-major matrix of doubles with its row pointers.
#include <cstdint>
#include <cstdlib>

#include "bsp.h"
#include "gdx_private.h"
#include "mpm.h"

// Lays the values out row after row in one block, with a second block of row pointers into it, so
// m[i][j] works and the data can also be walked as one array. The output is nulled before the size
// check, so a refused size or a failed allocation leaves null.
int gdx__AllocMatrix(int rows, int columns, gdx_RowMatrix *m)
{
    if (m == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *m = nullptr;
    // The product is taken in 64 bits, so 50000 x 50000 is refused instead of wrapping.
    if (rows < 1 || columns < 1 || static_cast<std::int64_t>(rows) * columns > INT32_MAX)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const std::size_t cols = static_cast<std::size_t>(columns);
    auto *data = static_cast<double *>(gdx__HeapAlloc(sizeof(double) * static_cast<std::size_t>(rows) * cols));
    auto *row = data ? static_cast<double **>(gdx__HeapAlloc(sizeof(double *) * static_cast<std::size_t>(rows))) : nullptr;
    if (row == nullptr) {
        std::free(data);
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    for (int i = 0; i < rows; ++i)
        row[i] = data + static_cast<std::size_t>(i) * cols;
    *m = row;
    return 0;
}
