// gdx__ApproxEndChain - closes the chain being written in the current workspace.
#include "gdx_approx_private.h"

int gdx__ApproxEndChain()
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (ws->num_chains == 0 || !ws->chain_ends || ws->chain_ends[ws->num_chains - 1] != ws->num_points) {
        // The list grows by its own count: chains of one point are possible, so
        // capacity/2 entries need not be enough.
        if (ws->num_chains >= ws->chain_capacity || !ws->chain_ends) {
            const int64_t want = 2 * static_cast<int64_t>(ws->chain_capacity > 0 ? ws->chain_capacity : 1);
            if (gdx__ApproxReallocInts(&ws->chain_ends, &ws->chain_capacity, want) != 0 &&
                gdx__ApproxReallocInts(&ws->chain_ends, &ws->chain_capacity, int64_t{ws->num_chains} + 1) != 0)
                return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        }
        ws->chain_ends[ws->num_chains++] = ws->num_points;
    }
    ws->chain_start = ws->num_points;
    return 0;
}
