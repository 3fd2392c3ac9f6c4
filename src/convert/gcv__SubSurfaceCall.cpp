// gcv__SubSurfaceCall - the end of a sub-surface extraction: intermediate entities
// deleted, the source unlocked, the result handed back or deleted.
#include "gcv_private.h"

int gcv__SubSurfaceCall::Finish(int status, int flags, db_ptr result)
{
    if (done_) {
        if (result != MDA_NULL_PTR)
            gdx_DeleteEntityTree(0, result);
        return status;
    }
    done_ = true;
    if (status == 0 && overflow_)
        status = mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    if (status != 0 && result != MDA_NULL_PTR) {
        gdx_DeleteEntityTree(0, result);
        result = MDA_NULL_PTR;
    }
    bool deletion_failed = false;
    // Latest first: a piece made from an earlier temporary goes before it.
    for (int i = num_temps_ - 1; i >= 0; --i)
        if (temps_[i] != result && gdx_DeleteEntityTree(0, temps_[i]) != 0)
            deletion_failed = true;
    num_temps_ = 0;
    // A failed unlock reports itself.
    int cleanup = lock_.Release(0, 0, name_, line_);
    if (cleanup == 0 && deletion_failed)
        cleanup = mda_CleanupError(name_, line_);
    if (cleanup != 0) {
        if (result != MDA_NULL_PTR)
            gdx_DeleteEntityTree(0, result);
        return cleanup;
    }
    if (status != 0)
        return status;
    if (flags & GDX_CONV_KEEP_LOCK) {
        void *record = nullptr;
        if (int s = mda_Lock(0, result, &record)) {
            gdx_DeleteEntityTree(0, result);
            return s;
        }
    }
    if (result_ != nullptr)
        *result_ = result;
    return 0;
}
