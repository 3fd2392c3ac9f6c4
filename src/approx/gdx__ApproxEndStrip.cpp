// gdx__ApproxEndStrip - closes the strip being written in the current workspace.
#include "gdx_approx_private.h"

int gdx__ApproxEndStrip()
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (ws->num_strips > 0 && ws->strip_ends && ws->strip_ends[ws->num_strips - 1] == ws->num_pairs)
        return 0;
    // Grows by its own count: strips of a single pair would overrun pair_capacity/2.
    if (ws->num_strips >= ws->strip_capacity || !ws->strip_ends) {
        const int64_t want = 2 * static_cast<int64_t>(ws->strip_capacity > 0 ? ws->strip_capacity : 1);
        if (gdx__ApproxReallocInts(&ws->strip_ends, &ws->strip_capacity, want) != 0 &&
            gdx__ApproxReallocInts(&ws->strip_ends, &ws->strip_capacity, int64_t{ws->num_strips} + 1) != 0)
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    ws->strip_ends[ws->num_strips++] = ws->num_pairs;
    return 0;
}
