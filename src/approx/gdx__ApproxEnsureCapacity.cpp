// gdx__ApproxEnsureCapacity - reserves room for a number of points in the current
// workspace.
#include "gdx_approx_private.h"

int gdx__ApproxEnsureCapacity(int /*flags*/, int n)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (!ws->points)
        if (const int status = gdx__ApproxAllocPoints())
            return status;
    const int64_t needed = static_cast<int64_t>(ws->num_points) + n;
    if (needed > GDX_APPROX_MAX_COUNT)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    while (needed > ws->capacity)
        if (const int status = gdx__ApproxGrowPoints())
            return status;
    return 0;
}
