// gdx__AllocApproxUV - the parameter array of the current workspace.
#include <cstring>

#include "gdx_approx_private.h"
#include "gdx_private.h"

// Gives the current workspace room for one zeroed parameter pair per point of its capacity. An
// array that is already there is kept with its contents, so repeated calls are harmless and cheap.
int gdx__AllocApproxUV()
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (ws->parms)
        return 0;
    const std::size_t bytes = static_cast<std::size_t>(ws->capacity > 0 ? ws->capacity : 1) * sizeof(double[2]);
    void *block = gdx__HeapAlloc(bytes);
    if (!block)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    std::memset(block, 0, bytes);
    ws->parms = static_cast<double(*)[2]>(block);
    return 0;
}
