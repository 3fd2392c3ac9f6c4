// gcc__CCOSplitAtDiscont - the continuous runs of a curve chain.
#include "mth.h"
#include "topology_private.h"

// Walks the cells once and closes a run at the last cell or wherever a cell's end does not
// coincide with the next cell's start. Each run is built as a chain of its own, appended and
// freed.
int gcc__CCOSplitAtDiscont(int, db_ptr owner, double tol, const CCO *chain, CCO_LIST *out)
{
    if (chain->count <= 0)
        return mpm_IssueMessage(0, GCC_EMPTY_CCO, MPM_ERROR);
    out->count = 0;
    int first = 0;
    for (int i = 0; i < chain->count; ++i) {
        const bool last = i + 1 == chain->count;
        if (!last && mth_IsCoincident(0, tol, 3, chain->cells[i].end, chain->cells[i + 1].start))
            continue;
        CCO run{};
        if (int status = gcc__CCOFromCells(0, chain->owner, i + 1 - first, chain->cells + first, &run))
            return status;
        const int status = gcc__CCOListAppendCCO(0, owner, &run, out);
        gcc__CCOFree(nullptr, &run);
        if (status)
            return status;
        // A gap after cell 2 of five gives the runs 0 to 2 and 3 to 4.
        first = i + 1;
    }
    return 0;
}
