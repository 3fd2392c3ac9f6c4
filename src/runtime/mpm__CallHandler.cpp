// mpm__CallHandler - call the handler registered under a key, if there is one.
#include "otm.h"
#include "mpm_private.h"

int mpm__CallHandler(int /*flags*/, int32_t key, mpm_MsgCode code)
{
    if (!mpm_state || !mpm_state->handlers || mpm__busy)
        return 0;
    const mpm_HandlerEntry *entry;
    {
        mpm__BusyGuard busy;
        entry = static_cast<const mpm_HandlerEntry *>(otm_Find(OTM_SILENT, mpm_state->handlers, &key));
    }
    if (entry && entry->handler)
        entry->handler(key, code);
    return 0;
}
