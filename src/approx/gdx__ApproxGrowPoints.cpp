// gdx__ApproxGrowPoints - grows the point arrays of the current workspace by its growth
// increment, which then doubles.
#include <cstring>

#include "gdx_approx_private.h"
#include "gdx_private.h"

int gdx__ApproxGrowPoints()
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (!ws->points)
        return gdx__ApproxAllocPoints();
    if (ws->growth <= 0)
        return GDX_NOREALLOC;
    if (ws->capacity >= GDX_APPROX_MAX_COUNT)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    int64_t wanted = static_cast<int64_t>(ws->capacity) + ws->growth;
    if (wanted > GDX_APPROX_MAX_COUNT)
        wanted = GDX_APPROX_MAX_COUNT;
    const std::size_t n = static_cast<std::size_t>(wanted);

    // Each array is stored as soon as it has moved, so that a later failure leaves every
    // array valid (and no shorter than capacity says).
    void *points = gdx__HeapRealloc(ws->points, n * sizeof(double[3]));
    if (!points)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    ws->points = static_cast<double(*)[3]>(points);
    if (gdx__ApproxReallocInts(&ws->chain_ends, &ws->chain_capacity, wanted / 2) != 0)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    if (ws->parms) {
        void *parms = gdx__HeapRealloc(ws->parms, n * sizeof(double[2]));
        if (!parms)
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        ws->parms = static_cast<double(*)[2]>(parms);
        std::memset(ws->parms + ws->capacity, 0, (n - static_cast<std::size_t>(ws->capacity)) * sizeof(double[2]));
    }
    ws->capacity = static_cast<int32_t>(wanted);
    ws->growth = ws->growth > GDX_APPROX_MAX_COUNT / 2 ? GDX_APPROX_MAX_COUNT : ws->growth * 2;
    return 0;
}
