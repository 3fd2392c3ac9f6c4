// mpm__SetLast - record the last issued code and severity.
#include "mpm_private.h"

void mpm__SetLast(mpm_MsgCode code, mpm_MsgCode severity)
{
    if (!mpm_state)
        return;
    mpm_state->last_code = code;
    mpm_state->last_severity = severity;
}
