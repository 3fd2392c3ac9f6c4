// mpm_DiscardPending - free every pending message unprinted and undo its counts.
#include <cstdlib>

#include "olm.h"
#include "otm.h"
#include "mpm_private.h"

int mpm_DiscardPending(int /*flags*/)
{
    if (!mpm_state)
        return 0;
    if (olm_List *pending = mpm_state->pending) {
        while (pending->head) {
            const mpm_PendingMsg message = *static_cast<const mpm_PendingMsg *>(olm_NodeData(pending->head));
            mpm__BusyGuard busy;
            if (olm_Remove(0, pending, OLM_HEAD) != 0)
                break; // the node keeps its text
            // Only what the issue raised is lowered again.
            if ((message.counted & MPM_COUNTED_RECORD) && mpm_state->counts) {
                if (auto *record = static_cast<mpm_MsgCount *>(otm_Find(OTM_SILENT, mpm_state->counts, &message.code))) {
                    --record->issued;
                    --record->reported;
                }
            }
            if ((message.counted & MPM_COUNTED_TOTAL) && message.severity >= MPM_INFO && message.severity <= MPM_FATAL)
                --mpm_state->totals[message.severity - MPM_INFO];
            std::free(message.text);
        }
    }
    mpm__SetLast(0, 0);
    return 0;
}
