// gdx__ApproxEnsurePairs - reserves room for a number of index pairs in the current
// workspace.
#include "gdx_approx_private.h"

int gdx__ApproxEnsurePairs(int n)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (!ws->pairs)
        if (const int status = gdx__ApproxAllocStrips())
            return status;
    const int64_t needed = static_cast<int64_t>(ws->num_pairs) + n;
    if (needed > GDX_APPROX_MAX_COUNT)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    while (needed > ws->pair_capacity)
        if (const int status = gdx__ApproxGrowStrips())
            return status;
    return 0;
}
