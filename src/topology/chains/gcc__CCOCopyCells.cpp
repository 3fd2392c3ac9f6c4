// gcc__CCOCopyCells - appends, prepends or copies the cells of one curve chain into another.
#include <cstdlib>
#include <cstring>

#include "topology_private.h"

// Places copies of from's cells behind, before or instead of those in to, and brings the end
// points and owner of to into line. The copy option neither reads nor frees the old block of to,
// so a caller that still owns cells there must free them first. An empty from changes nothing,
// whichever valid option is given.
int gcc__CCOCopyCells(int option, const CCO *from, CCO *to)
{
    if (option != GCC_CELLS_APPEND && option != GCC_CELLS_PREPEND && option != GCC_CELLS_COPY)
        return mpm_IssueMessage(0, GCC_INVALID_OPTION, MPM_ERROR);
    if (from->count <= 0)
        return 0;
    const size_t n = static_cast<size_t>(from->count);
    if (option == GCC_CELLS_COPY || to->count <= 0) {
        // The old cells of to are not looked at (option 4), or there are none.
        auto *block = static_cast<CCO_CELL *>(std::malloc(sizeof(CCO_CELL) * n));
        if (block == nullptr)
            return mpm_IssueMessage(0, GCC_NOMEMORY, MPM_FATAL);
        std::memcpy(block, from->cells, sizeof(CCO_CELL) * n);
        if (option != GCC_CELLS_COPY)
            std::free(to->cells);
        to->cells = block;
        to->count = from->count;
        to->owner = from->owner;
        std::memcpy(to->start, from->start, sizeof to->start);
        std::memcpy(to->end, from->end, sizeof to->end);
        return 0;
    }
    const size_t old = static_cast<size_t>(to->count);
    auto *block = static_cast<CCO_CELL *>(std::realloc(to->cells, sizeof(CCO_CELL) * (old + n)));
    // A failed realloc leaves the old block valid, so to is still intact here.
    if (block == nullptr)
        return mpm_IssueMessage(0, GCC_NOMEMORY, MPM_FATAL);
    to->cells = block;
    if (option == GCC_CELLS_APPEND) {
        std::memcpy(block + old, from->cells, sizeof(CCO_CELL) * n);
        std::memcpy(to->end, from->end, sizeof to->end);
    } else {
        // Must come before the copy into the front. Prepending 2 cells to 3 moves cells 0..2 to
        // 2..4, which overlap, hence memmove.
        std::memmove(block + n, block, sizeof(CCO_CELL) * old);
        std::memcpy(block, from->cells, sizeof(CCO_CELL) * n);
        std::memcpy(to->start, from->start, sizeof to->start);
    }
    to->count += from->count;
    to->owner = from->owner;
    return 0;
}
