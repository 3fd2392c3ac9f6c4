// mpm_ResetPending - discard the pending list, renew the count tree and zero the
// severity totals.
#include "olm.h"
#include "otm.h"
#include "mpm_private.h"

int mpm_ResetPending(int flags)
{
    if (!mpm_state)
        return 0;
    int status = 0;
    if (mpm_state->pending) {
        // This has to come before olm_Clear, which only moves nodes to the free chain and knows
        // nothing of the heap texts their records point to.
        mpm_DiscardPending(flags);
        mpm__BusyGuard busy;
        olm_Clear(0, mpm_state->pending);
    } else {
        mpm__BusyGuard busy;
        mpm_state->pending = olm_Create(0, sizeof(mpm_PendingMsg), 10, nullptr);
        if (!mpm_state->pending)
            status = OLM_NOMEMORY;
    }
    {
        mpm__BusyGuard busy;
        // Limits held in the old count records go with them; a code counted later starts from
        // default_limit.
        otm_Delete(0, mpm_state->counts);
        mpm_state->counts = otm_Create(0, sizeof(mpm_MsgCount), mpm__CompareInt, 0);
    }
    if (!mpm_state->counts && status == 0)
        status = OTM_NOMEMORY;
    for (int32_t &total : mpm_state->totals)
        total = 0;
    return status;
}
