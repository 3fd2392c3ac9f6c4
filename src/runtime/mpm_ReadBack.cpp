// mpm_ReadBack - what a caller can read back from the message system: the last code,
// the last severity and the number of pending messages.
#include "olm.h"
#include "mpm_private.h"

mpm_MsgCode mpm_LastCode()
{
    return mpm_state ? mpm_state->last_code : 0;
}

mpm_MsgCode mpm_LastSeverity()
{
    return mpm_state ? mpm_state->last_severity : 0;
}

int mpm_PendingCount()
{
    return (mpm_state && mpm_state->pending) ? mpm_state->pending->count : 0;
}
