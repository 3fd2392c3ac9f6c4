// mpm_Terminate - discard the pending messages and free the message state.
#include <cstdlib>

#include "olm.h"
#include "otm.h"
#include "mpm_private.h"

// mpm_Init also calls this after a failed start, when some members may still be null; without a
// state it returns 0 at once.
int mpm_Terminate(int flags)
{
    if (!mpm_state)
        return 0;
    mpm_State *s = mpm_state;
    // Runs while the list still exists, since olm_Delete does not free the message texts.
    mpm_DiscardPending(flags);
    {
        mpm__BusyGuard busy;
        olm_Delete(0, s->pending);
        s->pending = nullptr;
        otm_Delete(0, s->counts);
        s->counts = nullptr;
        otm_Delete(0, s->handlers);
        s->handlers = nullptr;
        otm_Delete(0, s->extensions);
        s->extensions = nullptr;
        otm_Delete(0, s->names);
        s->names = nullptr;
    }
    if (s->log_file)
        mpm_CloseLogFile(0);
    if (s->message_file)
        mpm_CloseMessageFile(0);
    std::free(s->line);
    s->line = nullptr;
    // Cleared before the block is freed, so later calls find null and take their paths without a
    // state.
    mpm_state = nullptr;
    std::free(s);
    return 0;
}
