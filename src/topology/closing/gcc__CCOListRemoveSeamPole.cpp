// gcc__CCOListRemoveSeamPole - parameter chains without their seam or pole cells.
#include "topology_private.h"

// Chains reported as reduced are split at the gaps left in them, while the others are appended as
// they are. A failure leaves the output partly filled.
int gcc__CCOListRemoveSeamPole(int option, CCO_LIST *in, db_ptr surface, double tol, CCO_LIST *out, int *changed)
{
    *changed = 0;
    // At least one of the six low option bits must be set.
    if (!(option & 0x3f))
        return mpm_IssueMessage(0, GCC_INVALID_OPTION, MPM_ERROR);
    if (in->count <= 0)
        return mpm_IssueMessage(0, GCC_EMPTY_CCO, MPM_ERROR);
    for (int i = 0; i < in->count; ++i) {
        CCO reduced_chain{};
        int reduced = 0;
        int status = gcc__CCORemoveSeamPoleCells(option, &in->ccos[i], surface, tol, &reduced_chain, &reduced);
        if (status == 0 && reduced) {
            // The runs are held in a list of their own, which is freed even when an append fails.
            CCO_LIST runs{};
            status = gcc__CCOSplitAtDiscont(0, in->owner, tol, &reduced_chain, &runs);
            for (int j = 0; status == 0 && j < runs.count; ++j)
                status = gcc__CCOListAppendCCO(0, in->owner, &runs.ccos[j], out);
            gcc__CCOListFree(0, &runs);
            *changed = 1;
        } else if (status == 0) {
            status = gcc__CCOListAppendCCO(0, in->owner, &in->ccos[i], out);
        }
        gcc__CCOFree(nullptr, &reduced_chain);
        if (status)
            return status;
    }
    // Runs from different chains may meet, so joining waits until the output is complete.
    return *changed ? gcc__CCOListJoin(0, out, tol) : 0;
}
