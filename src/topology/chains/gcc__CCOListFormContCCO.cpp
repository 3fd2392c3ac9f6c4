// gcc__CCOListFormContCCO - turns a curve-chain list into its maximal continuous chains.
#include "topology_private.h"

// Each chain is cut at its internal gaps, the resulting runs are joined end to end across the
// whole list, and the joined chains then replace the list's contents. Until that replacement
// starts, a failure leaves the list as it was.
int gcc__CCOListFormContCCO(int, CCO_LIST *list, double tol)
{
    CCO_LIST runs{};
    auto finish = [&](int status) {
        gcc__CCOListFree(0, &runs);
        return status;
    };
    for (int i = 0; i < list->count; ++i) {
        CCO_LIST part{};
        int status = gcc__CCOSplitAtDiscont(0, list->owner, tol, &list->ccos[i], &part);
        for (int j = 0; status == 0 && j < part.count; ++j)
            status = gcc__CCOListAppendCCO(0, list->owner, &part.ccos[j], &runs);
        gcc__CCOListFree(0, &part);
        if (status)
            return finish(status);
    }
    if (int status = gcc__CCOListJoin(0, &runs, tol))
        return finish(status);
    // Freeing the list also resets its owner, so the owner is saved first.
    const db_ptr owner = list->owner;
    gcc__CCOListFree(0, list);
    for (int i = 0; i < runs.count; ++i)
        if (int status = gcc__CCOListAppendCCO(0, owner, &runs.ccos[i], list))
            return finish(status);
    list->owner = owner;
    return finish(0);
}
