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
    std::free(ws->run_points);
    gdx__FreeApproxCurveArrays(); // reads the workspace from the stack: pop after it
    gdx__FreeApproxSettings(ws->settings);
    gdx_ApproxWorkspaceStack = ws->previous;
    std::free(ws);
}
