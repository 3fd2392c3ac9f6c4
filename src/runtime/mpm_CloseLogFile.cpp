// mpm_CloseLogFile - close the log file attachment.
#include <cstdio>

#include "mpm_private.h"

int mpm_CloseLogFile(int /*flags*/)
{
    if (!mpm_state || !mpm_state->log_file)
        return 0;
    FILE *log = mpm_state->log_file;
    mpm_state->log_file = nullptr;
    if (std::fclose(log) != 0)
        return mpm_IssueMessage(0, MPM_CLOSEERROR, MPM_ERROR);
    return 0;
}
