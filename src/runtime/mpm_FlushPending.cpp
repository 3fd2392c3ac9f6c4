// mpm_FlushPending - print or free every pending message, newest first.
#include <cstdlib>

#include "olm.h"
#include "mpm_private.h"

int mpm_FlushPending(int flags)
{
    if (!mpm_state)
        return 0;
    if (olm_List *pending = mpm_state->pending) {
        const int n = pending->count;
        for (int taken = 0; pending->head; ++taken) {
            // Take the message off the list first: printing never touches the list.
            const mpm_PendingMsg message = *static_cast<const mpm_PendingMsg *>(olm_NodeData(pending->head));
            {
                mpm__BusyGuard busy;
                if (olm_Remove(0, pending, OLM_HEAD) != 0)
                    break; // the node keeps its text
            }
            const bool oldest = pending->head == nullptr;
            const bool newest = taken == 0 && n > 0;
            if ((flags & MPM_FLUSH_ALL) || ((flags & MPM_FLUSH_OLDEST) && oldest) ||
                ((flags & MPM_FLUSH_NEWEST) && newest))
                mpm__WrapOutput(0, stderr, message.text);
            else
                std::free(message.text);
        }
    }
    mpm__SetLast(0, 0);
    return 0;
}
