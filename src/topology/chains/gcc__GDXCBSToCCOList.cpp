// gcc__GDXCBSToCCOList - the curve chains of every bound of a curve-bounded surface.
#include <vector>

#include "mda_lock.h"
#include "topology_private.h"

// Copies the surface and the bounds out of the locked record, then turns each bound into a chain
// and appends it under the owner found for the surface. A failure midway leaves the chains
// appended so far in the output.
int gcc__GDXCBSToCCOList(int kind, db_ptr cbs, CCO_LIST *out)
{
    *out = CCO_LIST{};
    // Exactly one kind is accepted here; both flags together are refused.
    if (kind != GCC_MODEL_CHAIN && kind != GCC_PARM_CHAIN)
        return mpm_IssueMessage(0, GCC_INVALID_OPTION, MPM_ERROR);
    db_ptr owner = MDA_NULL_PTR;
    if (int status = mda_GetOrigPtr(0, cbs, &owner))
        return status;
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, cbs, &record))
        return status;
    const auto *rec = static_cast<const gdx_curve_bounded_surf *>(record);
    const db_ptr surface = rec->surf;
    // A null bound array gives an empty vector whatever num_of_bounds says. Copying lets the lock
    // go before the bounds are converted.
    std::vector<db_ptr> bounds(rec->comp_edge_curve, rec->comp_edge_curve + (rec->comp_edge_curve ? rec->num_of_bounds : 0));
    if (int status = lock.Release(0, 0, "gcc__GDXCBSToCCOList", 140))
        return status;
    out->owner = owner;
    for (db_ptr bound : bounds) {
        CCO chain{};
        int status = gcc__GDXCECToCCO(kind, bound, surface, &chain);
        if (status == 0)
            status = gcc__CCOListAppendCCO(0, owner, &chain, out);
        gcc__CCOFree(nullptr, &chain);
        if (status)
            return status;
    }
    return 0;
}
