// gdx__ApproxStatusFails - tells a warning that an approximator returned from a failure.
#include "gdx_approx_private.h"

bool gdx__ApproxStatusFails(int status)
{
    if (status == 0)
        return false;
    // Only a message that was issued, and issued last, has a known severity.
    return !(status == mpm_LastCode() && mpm_LastSeverity() != 0 && mpm_LastSeverity() <= MPM_WARNING);
}
