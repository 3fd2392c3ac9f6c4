// gdx__CheckSweptArgs - the argument checks shared by the swept and analytic surface
// evaluators.
#include "gdx_swept_private.h"

int gdx__CheckSweptArgs(const void *rec, int order, const void *out)
{
    if (rec == nullptr || out == nullptr || order < 0 || order > GDX_MAX_DEG)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return 0;
}
