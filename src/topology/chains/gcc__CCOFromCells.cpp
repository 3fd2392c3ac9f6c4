// gcc__CCOFromCells - a curve chain holding copies of n cells.
#include <cstdlib>
#include <cstring>

#include "topology_private.h"

// Overwrites out without freeing what it held, then gives it its own heap copy of the cells, with
// end points from the first and last cell.
int gcc__CCOFromCells(int, db_ptr owner, int n, const CCO_CELL *cells, CCO *out)
{
    *out = CCO{};
    out->owner = owner;
    if (n <= 0)
        return 0;
    auto *block = static_cast<CCO_CELL *>(std::malloc(sizeof(CCO_CELL) * static_cast<size_t>(n)));
    // Here out is already a valid empty chain with its owner set.
    if (block == nullptr)
        return mpm_IssueMessage(0, GCC_NOMEMORY, MPM_FATAL);
    std::memcpy(block, cells, sizeof(CCO_CELL) * static_cast<size_t>(n));
    out->cells = block;
    out->count = n;
    std::memcpy(out->start, cells[0].start, sizeof out->start);
    std::memcpy(out->end, cells[n - 1].end, sizeof out->end);
    return 0;
}
