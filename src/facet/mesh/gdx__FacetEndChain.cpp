// gdx__FacetEndChain - closes the chain being written in the current workspace, an empty one too, its end negated when asked.
#include "gdx_approx_private.h"
#include "gdx_facet_private.h"

int gdx__FacetEndChain(bool negated)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (ws->num_chains >= ws->chain_capacity || !ws->chain_ends)
        if (gdx__ApproxReallocInts(&ws->chain_ends, &ws->chain_capacity, 2 * int64_t{ws->chain_capacity} + 2))
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    ws->chain_ends[ws->num_chains++] = negated ? -ws->num_points : ws->num_points;
    ws->chain_start = ws->num_points;
    return 0;
}
