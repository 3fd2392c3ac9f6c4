// gdx__ApproxAllocStrips - the strip arrays (index pairs and strip ends) of the current
// workspace.
#include <cstdlib>

#include "gdx_approx_private.h"
#include "gdx_private.h"

int gdx__ApproxAllocStrips()
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (ws->pairs)
        return 0;
    const int32_t pairs = ws->capacity > 0 ? ws->capacity : GDX_APPROX_CAPACITY;
    auto *pair_block =
        static_cast<gdx_ApproxIndexPair *>(gdx__HeapAlloc(static_cast<std::size_t>(pairs) * sizeof(gdx_ApproxIndexPair)));
    if (!pair_block)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    // Strip ends closed before any pair was written are kept.
    if (gdx__ApproxReallocInts(&ws->strip_ends, &ws->strip_capacity, pairs / 2) != 0) {
        std::free(pair_block);
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    ws->pairs = pair_block;
    ws->pair_capacity = pairs;
    ws->num_pairs = 0;
    return 0;
}
