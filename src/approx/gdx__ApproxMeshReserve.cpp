// gdx__ApproxMeshReserve - room for the points and index pairs of a mesh before its rows
// are written.
#include "gdx_approx_private.h"

int gdx__ApproxMeshReserve(int rows, int per_row)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    const int64_t points = static_cast<int64_t>(rows) * per_row;
    const int64_t pairs = static_cast<int64_t>(rows > 0 ? rows - 1 : 0) * per_row;
    if (rows < 0 || per_row < 0 || ws->num_points + points > GDX_APPROX_MAX_COUNT ||
        ws->num_pairs + pairs > GDX_APPROX_MAX_COUNT)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    // A chain the caller left open is closed first, so that it stays its own chain.
    if (ws->num_points > (ws->num_chains > 0 ? ws->chain_ends[ws->num_chains - 1] : 0))
        if (int status = gdx__ApproxEndChain())
            return status;
    if (int status = gdx__ApproxEnsureCapacity(0, static_cast<int>(points)))
        return status;
    if (!ws->pairs)
        if (int status = gdx__ApproxAllocStrips())
            return status;
    return gdx__ApproxEnsurePairs(static_cast<int>(pairs));
}
