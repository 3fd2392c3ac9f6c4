// mpm__CountMessage - count an issue and apply the limits.
#include "otm.h"
#include "mpm_private.h"

// Raises the per-code record and the severity total, then tests both against their limits. Without
// a state the message passes uncounted.
int mpm__CountMessage(mpm_MsgCode code, mpm_MsgCode severity, int32_t *counted)
{
    *counted = 0;
    if (!mpm_state)
        return 1;
    mpm_MsgCount *record = nullptr;
    if (mpm_state->counts) {
        const mpm_MsgCount fresh = {code, mpm_state->default_limit, 0, 0};
        mpm__BusyGuard busy;
        record = static_cast<mpm_MsgCount *>(otm_Insert(0, mpm_state->counts, &fresh));
    }
    if (record) {
        ++record->issued;
        ++record->reported;
        *counted |= MPM_COUNTED_RECORD;
    }
    int severity_index = -1;
    // Any other severity leaves the index at -1, so only the per-code limit can suppress the
    // message.
    if (severity >= MPM_INFO && severity <= MPM_FATAL) {
        severity_index = severity - MPM_INFO;
        ++mpm_state->totals[severity_index];
        *counted |= MPM_COUNTED_TOTAL;
    }

    // Counting comes first, so a suppressed message is counted too.
    if (record && record->limit != -1 && record->limit < record->issued)
        return 0;
    // With a limit of 2, totals 1 and 2 pass; the third issue makes 2 < 3 true and returns 0.
    if (severity_index >= 0 && mpm_state->limits[severity_index] != -1 &&
        mpm_state->limits[severity_index] < mpm_state->totals[severity_index])
        return 0;
    return 1;
}
