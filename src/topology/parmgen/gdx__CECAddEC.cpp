// gdx__CECAddEC - puts an edge curve into a composite edge curve, replacing or inserting
// an entry.
#include <cstring>

#include "gdx.h"
#include "mda_lock.h"
#include "topology_private.h"

// Puts edge_curve with its sense into entry index of the composite, whose record stays locked for
// writing while its array changes. With GDX_CEC_REPLACE the entry's pointer is exchanged and the
// displaced edge curve is deleted after the lock is released. Without it the array grows by one
// and later entries move up, so index equal to the entry count appends. The count rises only once
// the new pointer has been added.
int gdx__CECAddEC(int flags, db_ptr comp_edge_curve, db_ptr edge_curve, char sense, int index)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(MDA_LOCK_WRITE, comp_edge_curve, &record))
        return status;
    auto *cec = static_cast<gdx_comp_edge_curve *>(record);
    const int n = cec->num_of_edge_curves;
    const bool replace = (flags & GDX_CEC_REPLACE) != 0;
    if (index < 0 || index > n || (replace && index == n))
        return lock.Release(mpm_IssueMessage(0, GDX_INVALID_INDEX, MPM_ERROR), 0, "gdx__CECAddEC", 145);
    int status = 0;
    db_ptr old = MDA_NULL_PTR;
    if (replace) {
        gdx_surf_curve &entry = cec->surf_curves[index];
        old = entry.edge_curve;
        if ((status = mda_ModifyPtr(comp_edge_curve, edge_curve, &entry.edge_curve)) == 0)
            entry.sense = sense;
    } else {
        const auto size = static_cast<int32_t>(sizeof(gdx_surf_curve) * (n + 1));
        status = cec->surf_curves ? mda_ReallocMem(0, cec, cec->surf_curves, size, &cec->surf_curves)
                                  : mda_AllocMem(0, cec, size, &cec->surf_curves);
        if (status == 0) {
            // With n = 3 and index = 1, entries 1 and 2 move to 2 and 3; with index = n nothing
            // moves.
            std::memmove(&cec->surf_curves[index + 1], &cec->surf_curves[index],
                         sizeof(gdx_surf_curve) * static_cast<size_t>(n - index));
            gdx_surf_curve &entry = cec->surf_curves[index];
            // The slot still holds the bytes of the entry that moved up, so it is emptied before
            // mda_AddPtr writes the new pointer.
            entry = gdx_surf_curve{};
            entry.sense = sense;
            if ((status = mda_AddPtr(comp_edge_curve, edge_curve, &entry.edge_curve)) == 0)
                cec->num_of_edge_curves = n + 1;
            else // the block keeps its room; the entries go back down
                std::memmove(&cec->surf_curves[index], &cec->surf_curves[index + 1],
                             sizeof(gdx_surf_curve) * static_cast<size_t>(n - index));
        }
    }
    status = lock.Release(status, MDA_UNLOCK_MODIFIED, "gdx__CECAddEC", 145);
    // Putting the same edge curve in again must not delete it, hence the comparison with old.
    if (status == 0 && old != MDA_NULL_PTR && old != edge_curve)
        status = gdx_DeleteEntityTree(0, old);
    return status;
}
