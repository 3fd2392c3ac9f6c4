// gcc__CCOClosedSenseOrder - orders the cells of a curve chain into running order and
// reports whether it closes.
#include "mth.h"
#include "topology_private.h"

// Passes the chain through split, join and concat steps by way of a list of runs, and puts the
// result in the caller's chain; *closed can become 1 only when a single run is left.
int gcc__CCOClosedSenseOrder(int, CCO *chain, double tol, int *closed)
{
    *closed = 0;
    CCO_LIST runs{};
    auto finish = [&](int status) {
        gcc__CCOListFree(0, &runs);
        return status;
    };
    if (int status = gcc__CCOSplitAtDiscont(0, MDA_NULL_PTR, tol, chain, &runs))
        return finish(status);
    auto ends_meet = [&](const CCO &c) {
        // Needs a run with at least one cell.
        return mth_IsCoincident(0, tol, 3, c.cells[0].start, c.cells[c.count - 1].end) ? 1 : 0;
    };
    if (runs.count == 1) {
        *closed = ends_meet(runs.ccos[0]);
        return finish(0);
    }
    if (int status = gcc__CCOListJoin(0, &runs, tol))
        return finish(status);
    if (runs.count == 1)
        *closed = ends_meet(runs.ccos[0]);
    CCO ordered{};
    if (int status = gcc__CCOListConcat(0, &runs, &ordered))
        return finish(status);
    // Saved first, because gcc__CCOFree clears the owner.
    const db_ptr owner = chain->owner;
    // Done only after the last step that can fail; the struct copy then hands the new cells to the
    // caller.
    gcc__CCOFree(nullptr, chain);
    *chain = ordered;
    chain->owner = owner;
    return finish(0);
}
