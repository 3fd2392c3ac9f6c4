// gcc__CellEndMatch - which ends of two curve chains meet.
#include "mth.h"
#include "topology_private.h"

// Tests the end pairs in a fixed order and returns the first that coincides, so when several pairs
// meet, the end of a goes before its start.
int gcc__CellEndMatch(int, double tol, const CCO *a, const CCO *b)
{
    if (mth_IsCoincident(0, tol, 3, a->end, b->start))
        return GCC_END_START;
    if (mth_IsCoincident(0, tol, 3, a->end, b->end))
        return GCC_END_END;
    if (mth_IsCoincident(0, tol, 3, a->start, b->start))
        return GCC_START_START;
    if (mth_IsCoincident(0, tol, 3, a->start, b->end))
        return GCC_START_END;
    return GCC_NO_MATCH;
}
