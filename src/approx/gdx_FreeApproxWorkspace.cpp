// gdx_FreeApproxWorkspace - pops the current approximation workspace.
#include <cstdlib>

#include "gdx_approx_private.h"

void gdx_FreeApproxWorkspace()
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return;
    std::free(ws->points);
    std::free(ws->chain_ends);
    std::free(ws->parms);
    std::free(ws->pairs);
    std::free(ws->strip_ends);
    gdx__FreeApproxCurveArrays();
    ws->points = nullptr;
    ws->chain_ends = nullptr;
    ws->parms = nullptr;
    ws->pairs = nullptr;
    ws->strip_ends = nullptr;
    ws->num_points = 0;
    ws->capacity = 0;
    ws->num_chains = 0;
    gdx__FreeApproxSettings(ws->settings);
    ws->settings = nullptr;
    gdx_ApproxWorkspaceStack = ws->previous;
    std::free(ws);
}
