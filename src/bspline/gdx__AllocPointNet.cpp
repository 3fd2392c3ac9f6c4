// gdx__AllocPointNet - a net of points in three heap blocks: rows, point pointers, data.
#include <cstdint>
#include <cstdlib>

#include "bsp.h"
#include "gdx_private.h"
#include "mpm.h"

// Builds net[i][j] as a pointer to dim doubles: the row block points into the block of point
// pointers, which points into one contiguous data block, stored row by row. The output stays null
// on failure.
int gdx__AllocPointNet(int rows, int columns, int dim, gdx_PointNet *net)
{
    if (net == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *net = nullptr;
    if (rows < 1 || columns < 1 || dim < 1 ||
        static_cast<std::int64_t>(rows) * columns * dim > INT32_MAX)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const std::size_t points = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    auto *row = static_cast<double ***>(gdx__HeapAlloc(sizeof(double **) * static_cast<std::size_t>(rows)));
    // Each allocation is tried only if the one before succeeded, so the single test of data covers
    // all three failures.
    auto *pts = row ? static_cast<double **>(gdx__HeapAlloc(sizeof(double *) * points)) : nullptr;
    auto *data = pts ? static_cast<double *>(gdx__HeapAlloc(sizeof(double) * points * static_cast<std::size_t>(dim)))
                     : nullptr;
    if (data == nullptr) {
        std::free(pts);
        std::free(row);
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    // With 4 columns and dim 3, point (1, 2) is k = 6 and starts at data[18].
    for (std::size_t k = 0; k < points; ++k)
        pts[k] = data + k * static_cast<std::size_t>(dim);
    for (int i = 0; i < rows; ++i)
        row[i] = pts + static_cast<std::size_t>(i) * static_cast<std::size_t>(columns);
    *net = row;
    return 0;
}
