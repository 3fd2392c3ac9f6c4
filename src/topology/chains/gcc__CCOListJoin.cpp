// gcc__CCOListJoin - joins the chains of a curve-chain list end to end.
#include "mth.h"
#include "topology_private.h"

namespace {
bool closed(const CCO &chain, double tol)
{
    return chain.count > 0 && mth_IsCoincident(0, tol, 3, chain.start, chain.end);
}

// Takes chain i of the list into chain 0 by the way their ends meet, then deletes it.
int take(CCO_LIST *list, int i, int match)
{
    CCO &first = list->ccos[0];
    CCO &other = list->ccos[i];
    int option = GCC_CELLS_APPEND;
    switch (match) {
    case GCC_END_START:
        break;
    case GCC_END_END:
        gcc__CCOReverse(0, &other);
        break;
    case GCC_START_START:
        gcc__CCOReverse(0, &other);
        option = GCC_CELLS_PREPEND;
        break;
    default:
        option = GCC_CELLS_PREPEND;
        break;
    }
    const db_ptr owner = first.owner;
    if (int status = gcc__CCOCopyCells(option, &other, &first))
        return status;
    first.owner = owner;
    return gcc__CCOListDeleteCCO(0, list, i);
}
} // namespace

int gcc__CCOListJoin(int, CCO_LIST *list, double tol)
{
    CCO_LIST done{};
    auto finish = [&](int status) {
        gcc__CCOListFree(0, &done);
        return status;
    };
    auto complete = [&]() -> int {
        if (int status = gcc__CCOListAppendCCO(0, list->owner, &list->ccos[0], &done))
            return status;
        return gcc__CCOListDeleteCCO(0, list, 0);
    };
    while (list->count > 1) {
        const int before = list->count;
        bool full = closed(list->ccos[0], tol);
        // i advances after a deletion too: the chain that moved into slot i waits for the
        // next pass. A chain whose ends meet is a whole loop and takes no more chains.
        for (int i = 1; !full && i < list->count; ++i) {
            const int match = gcc__CellEndMatch(0, tol, &list->ccos[0], &list->ccos[i]);
            if (match == GCC_NO_MATCH)
                continue;
            if (int status = take(list, i, match))
                return finish(status);
            full = closed(list->ccos[0], tol);
        }
        if (full || list->count == before)
            if (int status = complete())
                return finish(status);
    }
    if (list->count == 1)
        if (int status = complete())
            return finish(status);
    for (int i = 0; i < done.count; ++i)
        if (int status = gcc__CCOListAppendCCO(0, done.owner, &done.ccos[i], list))
            return finish(status);
    return finish(0);
}
