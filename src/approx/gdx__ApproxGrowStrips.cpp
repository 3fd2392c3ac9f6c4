// gdx__ApproxGrowStrips - doubles the strip arrays of the current workspace.
#include "gdx_approx_private.h"
#include "gdx_private.h"

// Allocates the strip arrays on first use and later doubles the pairs, with room for half as many
// strip ends.
int gdx__ApproxGrowStrips()
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (!ws->pairs)
        return gdx__ApproxAllocStrips();
    if (ws->pair_capacity >= GDX_APPROX_MAX_COUNT)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    // The doubling is done in 64 bits so that it cannot overflow before the limit is applied.
    int64_t wanted = 2 * static_cast<int64_t>(ws->pair_capacity);
    if (wanted > GDX_APPROX_MAX_COUNT)
        wanted = GDX_APPROX_MAX_COUNT;
    void *pairs = gdx__HeapRealloc(ws->pairs, static_cast<std::size_t>(wanted) * sizeof(gdx_ApproxIndexPair));
    if (!pairs)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    // Stored at once, since the old block may have moved. If the next step fails, pair_capacity
    // still holds the smaller old count.
    ws->pairs = static_cast<gdx_ApproxIndexPair *>(pairs);
    if (gdx__ApproxReallocInts(&ws->strip_ends, &ws->strip_capacity, wanted / 2) != 0)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    ws->pair_capacity = static_cast<int32_t>(wanted);
    return 0;
}
