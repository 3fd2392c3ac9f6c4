// gdx__ApproxMeshEndRow - closes one row of a mesh and joins it to the row before.
#include "gdx_approx_private.h"

int gdx__ApproxMeshEndRow(int prev_start, int prev_count, int start)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    const int count = ws->num_points - start;
    if (int status = gdx__ApproxEndChain())
        return status;
    if (prev_start < 0)
        return 0;
    const int n = count < prev_count ? count : prev_count;
    if (int status = gdx__ApproxEnsurePairs(n))
        return status;
    for (int j = 0; j < n; ++j)
        if (int status = gdx__ApproxAddPair(prev_start + j, start + j))
            return status;
    return gdx__ApproxEndStrip();
}
