// mpm_CloseMessageFile - close the message file attachment, writing its offset table
// back first when asked.
#include "dof.h"
#include "mpm_private.h"

int mpm_CloseMessageFile(int flags)
{
    if (!mpm_state || !mpm_state->message_file)
        return 0;
    dof_File *file = mpm_state->message_file;
    mpm_state->message_file = nullptr;
    int status = 0;
    int closed;
    {
        // Failures of the block file are reported below, as one message.
        mpm__BusyGuard busy;
        if (flags & MPM_WRITE_OFFSETS)
            status = dof_Transfer(1, file, static_cast<int>(sizeof mpm_state->message_offsets), 0,
                                  mpm_state->message_offsets);
        closed = dof_Close(0, file);
    }
    if (status == 0)
        status = closed;
    if (status != 0) {
        mpm_IssueMessage(MPM_PRINT_NOW, MPM_DOFERROR, MPM_ERROR, status);
        return MPM_DOFERROR;
    }
    return 0;
}
